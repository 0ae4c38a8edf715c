#pragma once

#include <QFont>

namespace banyan::ui {

// The design's "MS Sans Serif", or a Cyrillic-capable stand-in where it is
// missing.
QFont SansFont(int pixelSize, bool bold = false);
// The design's "Courier New", or a Cyrillic-capable monospace stand-in.
QFont MonoFont(int pixelSize);

}  // namespace banyan::ui
