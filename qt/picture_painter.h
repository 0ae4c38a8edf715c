#pragma once

#include <QFont>
#include <QPainter>

#include "core/pictures/picture.h"

namespace banyan::ui {

// Replays a picture on a painter: texts of the host's own size in `hostFont`
// (bold where asked) and measured in whole pixels, as the design's grid has
// them; texts of a given pixel size in that font family at that size.
void PaintPicture(QPainter& painter, const draw::Picture& picture, const QFont& hostFont);

}  // namespace banyan::ui
