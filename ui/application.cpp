#include "ui/application.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "ui/texts.h"

namespace banyan::ui {

void ConfigureApplication() {
  QApplication::setApplicationName(QStringLiteral("banyan"));
  QApplication::setApplicationDisplayName(QString::fromUtf8(texts::kTitle));
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.banyansim.banyan"));
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
    QApplication::setStyle(style);
    QApplication::setPalette(style->standardPalette());
  }
}

}  // namespace banyan::ui
