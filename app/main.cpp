// Start-up of the banyan switch simulator window.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <langinfo.h>
#include <unistd.h>

#include "ui/application.h"
#include "ui/unit1.h"

namespace {

// Qt ends a program that cannot reach its window server with an abort; say
// so plainly and exit instead.
void ReportFatal(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message) {
  std::fprintf(stderr, "banyan: %s\n", message.toLocal8Bit().constData());
  if (type == QtFatalMsg) std::_Exit(1);
}

// The window's texts are Cyrillic, and Xlib writes the title for older window
// managers (WM_NAME) in the locale's encoding. A locale that cannot hold them
// (a minimal system's "C", or a legacy 8-bit one) gets the UTF-8 form of C
// for its character type, so the title stays whole; messages, numbers and
// collation keep the user's locale. QApplication has set the user's locale
// by then, and Xlib looks the locale up afresh whenever it converts text.
void UseUtf8CharacterType() {
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

bool HasDisplay() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland")) {
    return true;  // offscreen, vnc and the like need no display
  }
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// A desktop session gives each program a private runtime folder
// (XDG_RUNTIME_DIR). Started from a bare shell, the window takes the user's
// folder that the login manager made, when there is one, or else makes one
// of its own for as long as it runs; Qt would warn and leave one behind in
// the temporary folder.
std::unique_ptr<QTemporaryDir> ProvideRuntimeFolder() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return nullptr;
  const QFileInfo users(QStringLiteral("/run/user/%1").arg(getuid()));
  constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
  if (users.isDir() && !users.isSymLink() && users.ownerId() == getuid() &&
      users.permissions() == kOwnerOnly) {
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(users.filePath()));
    return nullptr;
  }
  // Made with the owner's permissions only, and removed on the way out.
  auto own = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/banyan-XXXXXX"));
  if (!own->isValid()) return nullptr;  // Qt's own fallback then
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(own->path()));
  return own;
}

// --version and --help are answered without a window, so they work on a
// machine with no display too; every other argument is Qt's.
bool AnswerWithoutWindow(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("banyan %s\n", BANYAN_VERSION);
      return true;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(
          "Usage: banyan [--help] [--version]\n"
          "Opens the window of the 8x8 banyan switch simulator: set two packets, build the\n"
          "scheme and step it packet cycle by packet cycle. Ctrl+Q closes it.\n"
          "banyan-trace prints the same log without a window; banyan-load measures larger\n"
          "networks under traffic. See banyan(1).\n",
          stdout);
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnswerWithoutWindow(argc, argv)) return std::fflush(stdout) == 0 ? 0 : 1;
  if (!HasDisplay()) {
    std::fputs(
        "banyan: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
        "Start it from a desktop session; banyan-trace prints the same log without a window.\n",
        stderr);
    return 1;
  }
  const std::unique_ptr<QTemporaryDir> runtimeFolder = ProvideRuntimeFolder();
  qInstallMessageHandler(ReportFatal);
  QApplication application(argc, argv);
  qInstallMessageHandler(nullptr);
  UseUtf8CharacterType();
  banyan::ui::ConfigureApplication();
  banyan::ui::SetWindowIcon();

  banyan::ui::TForm1 form1;
  form1.show();
  return QApplication::exec();
}
