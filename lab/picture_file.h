#pragma once

#include <QFont>
#include <QSize>
#include <QString>

#include "draw/picture.h"

namespace banyan::lab {

// Writes a picture laid out for `size` to `path`: an SVG of that size when
// the path ends in .svg, otherwise a PNG of twice its pixels, for slides and
// projectors. False, with `error` saying why, when the file cannot be made.
bool WritePictureFile(const draw::Picture& picture, QSize size, const QFont& font,
                      const QString& path, QString& error);

}  // namespace banyan::lab
