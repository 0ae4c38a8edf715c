#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

class QWidget;

namespace banyan::ui {

// The four numbers of _NET_FRAME_EXTENTS, in the order the window manager
// writes them (left, right, top, bottom), as margins.
QMargins MarginsFromFrameExtents(const std::uint32_t (&extents)[4]);

// The frame around a top-level window: on X11, what the window manager
// announces (_NET_FRAME_EXTENTS), which is its own word and never stale;
// elsewhere, or before it says, what Qt knows of it.
QMargins WindowFrameMargins(const QWidget& window);

// Whether anyone has framed the window yet: the manager said so, or Qt sees
// a frame around it.
bool WindowFrameKnown(const QWidget& window);

// Whether an X11 window manager that announces frames (EWMH) runs; a window
// it manages waits for its frame before fitting itself to the screen.
bool FramingWindowManagerRuns();

// What an X11 window manager tells a window about its frame and place: a new
// frame (the extents' property, a new parent) and every configure notice.
// The callback runs after Qt itself has taken the notices in, so that the
// window's geometry is up to date by then, once for all notices that came
// together. Silent on other platforms.
class FrameNotices : public QObject, public QAbstractNativeEventFilter {
 public:
  struct Notices {
    bool frame = false;      // a new frame, or new extents of it
    bool configure = false;  // the manager or the server answered a place
  };

  FrameNotices(QWidget& window, std::function<void(Notices)> onNotices);
  ~FrameNotices() override;
  FrameNotices(const FrameNotices&) = delete;
  FrameNotices& operator=(const FrameNotices&) = delete;

  // Whether the platform sends notices at all (X11).
  bool Listening() const { return listening_; }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  QWidget& window_;
  std::function<void(Notices)> onNotices_;
  Notices pending_;
  QTimer afterQt_;
  std::uint32_t extentsAtom_ = 0;
  bool listening_ = false;
};

}  // namespace banyan::ui
