#include "ui/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

#include "ui/read_only_accessible.h"
#include "ui/texts.h"

namespace banyan::ui {

void ConfigureApplication() {
  InstallAccessibleInterfaces();
  QApplication::setApplicationName(QStringLiteral("banyan"));
  QApplication::setApplicationDisplayName(QString::fromUtf8(texts::kTitle));
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.banyansim.banyan"));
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

}  // namespace banyan::ui
