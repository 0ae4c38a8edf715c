/*
 * Builds the two fonts of the interface through DesignFont, which lists families in order of
 * preference so that Qt falls back to a later one when an earlier is missing.
 */
#include "ui/fonts.h"

#include <QStringList>

namespace banyan::ui {
namespace {

// The design's family first, then Cyrillic-capable stand-ins that Debian has.
QFont DesignFont(const QStringList& families, QFont::StyleHint hint, int pixelSize) {
  QFont font;
  font.setFamilies(families);
  font.setStyleHint(hint);
  // A size in pixels, unlike one in points, does not change with the screen's resolution setting.
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace

QFont SansFont(int pixelSize, bool bold) {
  QFont font = DesignFont({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                           QStringLiteral("DejaVu Sans")},
                          QFont::SansSerif, pixelSize);
  font.setBold(bold);
  return font;
}

QFont MonoFont(int pixelSize) {
  QFont font = DesignFont({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                           QStringLiteral("DejaVu Sans Mono")},
                          QFont::Monospace, pixelSize);
  font.setFixedPitch(true);
  return font;
}

}  // namespace banyan::ui
