#include "qt/application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QSocketNotifier>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTranslator>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <langinfo.h>
#include <sys/socket.h>
#include <unistd.h>

#include "qt/fonts.h"
#include "qt/read_only_accessible.h"

namespace banyan::ui {

// The window's texts are Cyrillic, and Xlib writes the title for older window
// managers (WM_NAME) in the locale's encoding. A locale that cannot hold them
// (a minimal system's "C", or a legacy 8-bit one) gets the UTF-8 form of C
// for its character type, so the title stays whole; messages, numbers and
// collation keep the user's locale. QApplication has set the user's locale
// by then, and Xlib looks the locale up afresh whenever it converts text.
void UseUtf8CharacterType() {
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

namespace {
const char* g_program = "banyan";

void ReportFatal(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message) {
  std::fprintf(stderr, "%s: %s\n", g_program, message.toLocal8Bit().constData());
  if (type == QtFatalMsg) std::_Exit(1);
}
}  // namespace

QtMessageHandler ReportStartFailures(const char* program) {
  g_program = program;
  return qInstallMessageHandler(ReportFatal);
}

// Qt's own options, which every Qt program takes (a session manager restarts
// a program with -session), with one dash or two; the first group takes a
// value.
bool IsQtOption(const char* argument, bool& takesValue) {
  static const char* const kWithValue[] = {
      "platform",        "platformpluginpath", "platformtheme", "plugin",
      "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
      "display",         "geometry",           "style",         "stylesheet"};
  static const char* const kAlone[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
  if (argument[0] != '-') return false;
  const char* name = argument + (argument[1] == '-' ? 2 : 1);
  std::string bare(name);
  const std::size_t equals = bare.find('=');
  const bool valueAttached = equals != std::string::npos;
  if (valueAttached) bare.resize(equals);
  for (const char* option : kWithValue) {
    if (bare == option) {
      takesValue = !valueAttached;
      return true;
    }
  }
  for (const char* option : kAlone) {
    if (bare == option && !valueAttached) {
      takesValue = false;
      return true;
    }
  }
  return false;
}

namespace {
// Written by the signal handler, read by the event loop.
int g_endingSignal[2] = {-1, -1};
volatile std::sig_atomic_t g_caught = 0;

extern "C" void OnEndingSignal(int signal) {
  g_caught = signal;
  const char byte = 1;
  // Nothing to do when the pipe is full: the loop is told already.
  [[maybe_unused]] const ssize_t written = write(g_endingSignal[1], &byte, 1);
}
}  // namespace

void CatchEndingSignals() {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_endingSignal) != 0) {
    return;  // the signals keep their default action
  }
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

void QuitOnEndingSignals() {
  if (g_endingSignal[0] < 0) return;
  auto* notifier = new QSocketNotifier(g_endingSignal[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
    char bytes[16];
    while (read(g_endingSignal[0], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
  });
}

int ExitStatus(int eventLoopStatus) {
  return g_caught != 0 ? 128 + static_cast<int>(g_caught) : eventLoopStatus;
}

std::optional<int> AnswerBeforeWindow(int argc, char** argv, const ProgramTexts& texts) {
  for (int i = 1; i < argc; ++i) {
    bool takesValue = false;
    if (IsQtOption(argv[i], takesValue)) {
      if (takesValue) ++i;
      continue;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s %s\n", texts.Name, texts.Version);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(texts.Help, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // Anything else is a mistake to say, not to ignore.
    std::fprintf(stderr, "%s: unknown option '%s' (see --help)\n", texts.Name, argv[i]);
    return 2;
  }
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "%s: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is "
                 "set).\n%s\n",
                 texts.Name, texts.Instead);
    return 1;
  }
  return std::nullopt;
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

void ConfigureLook() {
  // What opens outside the window (an input box's list, an edit's context
  // menu) shows in the window's own font, as on the classic desktop, rather
  // than in a sixth font that start-up would load for it.
  QApplication::setFont(SansFont(kWindowFontPixels));
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
    QApplication::setStyle(style);
    QApplication::setPalette(style->standardPalette());
  }
  // The window speaks Russian whatever the desktop's language, so Qt's own
  // texts (an edit's context menu, say) do too.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

void ConfigureProgram(const ProgramTexts& program) {
  InstallAccessibleInterfaces();
  QApplication::setApplicationName(QString::fromLatin1(program.Name));
  if (program.DisplayName != nullptr) {
    QApplication::setApplicationDisplayName(QString::fromUtf8(program.DisplayName));
  }
  QGuiApplication::setDesktopFileName(QString::fromLatin1(program.DesktopFile));
  ConfigureLook();
  SetWindowIcon();
}

int RunWindowed(int argc, char** argv, const ProgramTexts& program, int (*window)(void*),
                void* context) {
  if (const auto status = AnswerBeforeWindow(argc, argv, program)) return *status;
  CatchEndingSignals();
  const std::unique_ptr<QTemporaryDir> runtimeFolder = ProvideRuntimeFolder();
  const QtMessageHandler before = ReportStartFailures(program.Name);
  QApplication application(argc, argv);
  qInstallMessageHandler(before);
  QuitOnEndingSignals();
  UseUtf8CharacterType();
  ConfigureProgram(program);
  return window(context);
}

int RunEventLoop() {
  return ExitStatus(QApplication::exec());
}

namespace {

// A width and a height (32 bits each), then 32-bit ARGB pixels row by row.
QImage IconPixels(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = file.readAll();
  std::uint32_t size[2] = {};
  if (data.size() < static_cast<qsizetype>(sizeof size)) return {};
  std::memcpy(size, data.constData(), sizeof size);
  const qsizetype pixels = static_cast<qsizetype>(size[0]) * size[1];
  if (size[0] == 0 || size[0] > 1024 || size[1] == 0 || size[1] > 1024 ||
      data.size() != static_cast<qsizetype>(sizeof size) + pixels * 4) {
    return {};
  }
  QImage image(static_cast<int>(size[0]), static_cast<int>(size[1]), QImage::Format_ARGB32);
  const std::size_t rowBytes = std::size_t{size[0]} * 4;
  const char* row = data.constData() + sizeof size;
  for (int y = 0; y < image.height(); ++y, row += rowBytes) {
    std::memcpy(image.scanLine(y), row, rowBytes);
  }
  return image;
}

}  // namespace

void SetWindowIcon() {
  // A title bar and a task bar show a window's icon at 16 to 48 pixels; the
  // larger sizes, for launchers and software centres, come from the icon
  // theme through the desktop entry. Looking the theme up here would cost as
  // much as the rest of start-up.
  // Raw pixels, made from the PNGs when the program was built: a decoder
  // would load and ask every image plugin first.
  QIcon icon;
  for (int size : {16, 32, 48}) {
    const QImage image = IconPixels(QStringLiteral(":/icons/banyan-%1.argb").arg(size));
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  }
  QApplication::setWindowIcon(icon);
}

}  // namespace banyan::ui
