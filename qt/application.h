#pragma once

#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace banyan::ui {

// What a windowed program of the package says before it opens its window.
struct ProgramTexts {
  const char* Name;                                        // as it is called, "banyan"
  const char* Version;                                     // the package's version
  const char* Help;                                        // the text of --help, from "Usage:" on
  const char* Instead;                                     // the line after the no-display message
  const char* DesktopFile = "io.github.banyansim.banyan";  // its desktop entry, less ".desktop"
  const char* DisplayName = nullptr;  // the application's name for people, when it has one
};

// The start of a windowed program, the same for every one of the package's:
// the answers before any window, the ending signals, the runtime folder, the
// application, its look, accessible interfaces, names and icon; then
// `window` makes the program's window, shows it and returns RunEventLoop()
// (or a status of its own, when it needs no window after all).
int RunWindowed(int argc, char** argv, const ProgramTexts& texts, int (*window)(void*),
                void* context);
template <typename Window>
int RunWindowed(int argc, char** argv, const ProgramTexts& texts, Window&& window) {
  return RunWindowed(
      argc, argv, texts, [](void* w) { return (*static_cast<Window*>(w))(); }, &window);
}
// The event loop, until the window closes or an ending signal comes; the
// program's exit status.
int RunEventLoop();

// What both programs set up once the application is there: accessible
// interfaces, names, look and icon.
void ConfigureProgram(const ProgramTexts& texts);

// --version and --help are answered without a window, so they work on a
// machine with no display too; with no display at all the program says so.
// Gives the exit status when the program is done, nothing when the window
// should open.
std::optional<int> AnswerBeforeWindow(int argc, char** argv, const ProgramTexts& texts);

// Whether an argument is one of Qt's own options, and whether it takes the
// next argument as its value.
bool IsQtOption(const char* argument, bool& takesValue);

// Qt ends a program that cannot reach its window server with an abort: while
// QApplication starts, its messages go out under the program's name, and a
// fatal one exits with status 1 instead. Returns the handler it replaced.
QtMessageHandler ReportStartFailures(const char* program);

// A locale that cannot hold the windows' Cyrillic (a minimal system's "C")
// gets the UTF-8 form of C for its character type, for Xlib's titles.
// Call it after QApplication has set the user's locale.
void UseUtf8CharacterType();

// Whether a display is there to open a window on: X11's or Wayland's, or a
// platform that needs none (offscreen, vnc).
bool HasDisplay();

// A desktop session gives each program a private runtime folder; from a bare
// shell, the login manager's folder of the user, or else one of the
// program's own for as long as it runs (removed with the returned folder).
std::unique_ptr<QTemporaryDir> ProvideRuntimeFolder();

// SIGTERM, SIGINT and SIGHUP (a desktop session ending, kill, Ctrl+C) end
// the program as closing its window does, so that what it made is removed.
// CatchEndingSignals comes first, before anything is made; a signal caught
// before QuitOnEndingSignals waits for the event loop. ExitStatus gives the
// status for the event loop's: 128 + the signal's number after a signal.
void CatchEndingSignals();
void QuitOnEndingSignals();
int ExitStatus(int eventLoopStatus);

// The classic look both windows share: the window's font, the unthemed
// Windows style and palette, and Qt's own texts in Russian.
void ConfigureLook();

// The icon of the window, for window managers and task bars.
void SetWindowIcon();

}  // namespace banyan::ui
