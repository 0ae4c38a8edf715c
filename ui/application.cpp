#include "ui/application.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

#include "ui/fonts.h"
#include "ui/read_only_accessible.h"
#include "ui/texts.h"

namespace banyan::ui {

void ConfigureApplication() {
  InstallAccessibleInterfaces();
  QApplication::setApplicationName(QStringLiteral("banyan"));
  QApplication::setApplicationDisplayName(texts::kTitle);
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.banyansim.banyan"));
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

void SetWindowIcon() {
  // A title bar and a task bar show a window's icon at 16 to 48 pixels; the
  // larger sizes, for launchers and software centres, come from the icon
  // theme through the desktop entry. Looking the theme up here would cost as
  // much as the rest of start-up.
  // Read as PNG outright: guessing the format would load and ask every image
  // plugin first.
  QIcon icon;
  for (int size : {16, 32, 48}) {
    QImageReader reader(QStringLiteral(":/icons/banyan-%1.png").arg(size), "png");
    icon.addPixmap(QPixmap::fromImage(reader.read()));
  }
  QApplication::setWindowIcon(icon);
}

}  // namespace banyan::ui
