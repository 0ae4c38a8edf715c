#pragma once

#include <QTemporaryDir>
#include <memory>

namespace banyan::ui {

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

// The classic look both windows share: the window's font, the unthemed
// Windows style and palette, and Qt's own texts in Russian.
void ConfigureLook();

// The application-wide look: the classic, unthemed style and palette, and the
// title that names the program.
void ConfigureApplication();

// The icon of the window, for window managers and task bars.
void SetWindowIcon();

}  // namespace banyan::ui
