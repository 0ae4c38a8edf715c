#pragma once

#include <QMargins>

class QWidget;

namespace banyan::ui {

// The frame around a top-level window: what Qt knows of it, or, on X11,
// what the window manager announces (_NET_FRAME_EXTENTS) when Qt has not
// caught up, as happens when the manager frames a window without moving it.
QMargins WindowFrameMargins(const QWidget& window);

}  // namespace banyan::ui
