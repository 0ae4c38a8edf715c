#include "qt/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace banyan::ui {
namespace {

// The first of the families that is installed: the design's own where the
// system has it, else a Cyrillic-capable stand-in that Debian has. Asking
// for one installed family, found once, spares every font of the window the
// system's fallback search for a family it does not have.
// The installed families are listed as they are, not through fontconfig's
// aliases, which would name a stand-in for any family at all.
QString InstalledFamily(const QStringList& families) {
  const QStringList installed = QFontDatabase::families();
  for (const QString& family : families) {
    if (installed.contains(family, Qt::CaseInsensitive)) return family;
  }
  return {};  // none of them: the style hint chooses
}

QFont DesignFont(const QString& family, QFont::StyleHint hint, int pixelSize) {
  QFont font;
  if (!family.isEmpty()) font.setFamily(family);
  font.setStyleHint(hint);
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace

QString SansFamily() {
  static const QString family =
      InstalledFamily({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                       QStringLiteral("DejaVu Sans")});
  return family;
}

QString MonoFamily() {
  static const QString family =
      InstalledFamily({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                       QStringLiteral("DejaVu Sans Mono")});
  return family;
}

QFont SansFont(int pixelSize, bool bold) {
  QFont font = DesignFont(SansFamily(), QFont::SansSerif, pixelSize);
  font.setBold(bold);
  return font;
}

QFont MonoFont(int pixelSize) {
  QFont font = DesignFont(MonoFamily(), QFont::Monospace, pixelSize);
  font.setFixedPitch(true);
  return font;
}

}  // namespace banyan::ui
