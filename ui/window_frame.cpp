/*
 * Finds how wide a frame the window manager has put around a window, and tells the window when
 * that may have changed. The margins come from the frame extents property on X11 if it can be
 * read, otherwise from the gap between Qt's frame and client rectangles. FrameNotices watches the
 * X events of its window, gathers them in pending_ and reports them from a zero timer, after Qt
 * has handled them. Without an X11 connection it installs no filter and sends no notices.
 */
#include "ui/window_frame.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace banyan::ui {
namespace {

constexpr char kExtentsName[] = "_NET_FRAME_EXTENTS";

// Null means that Qt is not running on X11, and the callers test for that. The connection belongs
// to Qt and must not be closed here.
xcb_connection_t* X11Connection() {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 == nullptr ? nullptr : x11->connection();
}

template <std::size_t N>
xcb_atom_t Atom(xcb_connection_t* connection, const char (&name)[N]) {
  // N counts the closing null of the name, so N - 1 is the length sent. The argument 1 asks for an
  // existing atom only, so a name that nobody has registered gives XCB_ATOM_NONE. Replies from xcb
  // are released with free.
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, N - 1, name), nullptr),
      &std::free);
  return atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_atom_t ExtentsAtom(xcb_connection_t* connection) {
  return Atom(connection, kExtentsName);
}

// The manager's announced frame on X11; nothing elsewhere, or before it says.
std::optional<QMargins> AnnouncedFrameMargins(const QWidget& window) {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return std::nullopt;
  const xcb_atom_t atom = ExtentsAtom(connection);
  if (atom == XCB_ATOM_NONE) return std::nullopt;
  // winId creates the native window if there is none yet.
  const auto id = static_cast<xcb_window_t>(window.winId());
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, id, atom, XCB_ATOM_CARDINAL, 0, 4), nullptr),
      &std::free);
  // Four 32-bit values make 16 bytes. A property that is not set comes back with format 0, so it
  // ends here too.
  if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) != 16) {
    return std::nullopt;
  }
  std::uint32_t extents[4];
  std::memcpy(extents, xcb_get_property_value(property.get()), sizeof extents);
  return MarginsFromFrameExtents(extents);
}

QMargins QtFrameMargins(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  const QRect client = window.geometry();
  // QRect's right and bottom are the last pixels inside, in both rectangles, so the differences
  // need no correction: a client ending at 109 in a frame ending at 111 has a border of 2.
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

}  // namespace

// The property's order is left, right, top, bottom, while QMargins takes left, top, right, bottom:
// extents of 1, 2, 30, 4 become QMargins(1, 30, 2, 4).
QMargins MarginsFromFrameExtents(const std::uint32_t (&extents)[4]) {
  const auto left = static_cast<int>(extents[0]);
  const auto right = static_cast<int>(extents[1]);
  const auto top = static_cast<int>(extents[2]);
  const auto bottom = static_cast<int>(extents[3]);
  return {left, top, right, bottom};
}

QMargins WindowFrameMargins(const QWidget& window) {
  return AnnouncedFrameMargins(window).value_or(QtFrameMargins(window));
}

bool FramingWindowManagerRuns() {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return false;
  const xcb_atom_t atom = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (atom == XCB_ATOM_NONE || screen == nullptr) return false;
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, screen->root, atom, XCB_ATOM_WINDOW, 0, 1),
          nullptr),
      &std::free);
  return property && property->format == 32 && xcb_get_property_value_length(property.get()) == 4;
}

bool WindowFrameKnown(const QWidget& window) {
  // An announced frame counts as known even if all its widths are zero. Zero margins from Qt may
  // only mean that no frame has been reported yet, so they do not count.
  return AnnouncedFrameMargins(window).has_value() || !QtFrameMargins(window).isNull();
}

FrameNotices::FrameNotices(QWidget& window, std::function<void(Notices)> onNotices)
    : window_(window), onNotices_(std::move(onNotices)) {
  afterQt_.setSingleShot(true);
  afterQt_.setInterval(0);
  // The exchange empties pending_ before the callback runs, so a notice that arrives during the
  // callback is kept for the next report.
  connect(&afterQt_, &QTimer::timeout, this, [this] { onNotices_(std::exchange(pending_, {})); });
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return;
  extentsAtom_ = ExtentsAtom(connection);
  listening_ = true;
  QCoreApplication::instance()->installNativeEventFilter(this);
}

FrameNotices::~FrameNotices() {
  if (listening_) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool FrameNotices::nativeEventFilter(const QByteArray& eventType, void* message,
                                     qintptr* /*result*/) {
  // The test for a created window comes before winId, which would otherwise create one from inside
  // the event filter.
  if (eventType != "xcb_generic_event_t" || !window_.testAttribute(Qt::WA_WState_Created)) {
    return false;
  }
  const auto id = static_cast<xcb_window_t>(window_.winId());
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit marks an event sent by another client, as window managers do with configure
  // notices; masking it off lets those count as well.
  switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
      const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
      if (property->window == id && property->atom == extentsAtom_) pending_.frame = true;
      break;
    }
    case XCB_REPARENT_NOTIFY:
      if (static_cast<const xcb_reparent_notify_event_t*>(message)->window == id) {
        pending_.frame = true;
      }
      break;
    case XCB_CONFIGURE_NOTIFY:
      if (static_cast<const xcb_configure_notify_event_t*>(message)->window == id) {
        pending_.configure = true;
      }
      break;
    default:
      break;
  }
  // Qt takes the event in after this filter; the window hears of it after Qt.
  if ((pending_.frame || pending_.configure) && !afterQt_.isActive()) afterQt_.start();
  // False passes the event on to Qt, which still has to handle it.
  return false;
}

}  // namespace banyan::ui
