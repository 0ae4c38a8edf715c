#pragma once

#include <QFont>

namespace banyan::ui {

// The design's two font sizes: the window's own and its panels' captions,
// and the controls' and the log's.
inline constexpr int kWindowFontPixels = 13;
inline constexpr int kControlFontPixels = 17;

// The installed family the window writes in: the design's "MS Sans Serif"
// and "Courier New" where the system has them, else Liberation's or DejaVu's
// stand-ins, which carry Cyrillic; empty when none of them is installed.
// Needs the application.
QString SansFamily();
QString MonoFamily();

// The design's "MS Sans Serif", or a Cyrillic-capable stand-in where it is
// missing.
QFont SansFont(int pixelSize, bool bold = false);
// The design's "Courier New", or a Cyrillic-capable monospace stand-in.
QFont MonoFont(int pixelSize);

}  // namespace banyan::ui
