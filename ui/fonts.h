#pragma once

#include <QFont>

namespace banyan::ui {

// The design's two font sizes: the window's own and its panels' captions,
// and the controls' and the log's.
inline constexpr int kWindowFontPixels = 13;
inline constexpr int kControlFontPixels = 17;

// The design's "MS Sans Serif", or a Cyrillic-capable stand-in where it is
// missing.
QFont SansFont(int pixelSize, bool bold = false);
// The design's "Courier New", or a Cyrillic-capable monospace stand-in.
QFont MonoFont(int pixelSize);

}  // namespace banyan::ui
