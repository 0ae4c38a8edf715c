#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <functional>
#include <string>

#include "core/pictures/picture.h"

class QPainter;

namespace banyan::lab {

// Writes a picture laid out for `size` to `path`: an SVG of that size when
// the path ends in .svg, otherwise a PNG of twice its pixels, for slides and
// projectors. False, with `error` saying why, when the file cannot be made.
bool WritePictureFile(const draw::Picture& picture, QSize size, const QFont& font,
                      const QString& path, QString& error);
// The same for anything a painter draws on a white page of `size`.
bool WritePaintingFile(QSize size, const QString& path, QString& error,
                       const std::function<void(QPainter&)>& paint);
// Writes a text whole, or leaves the file as it was; false, with `error`
// saying why, when it cannot.
bool WriteTextFile(const QString& path, const std::string& text, QString& error);

}  // namespace banyan::lab
