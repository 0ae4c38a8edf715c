#include "ui/window_frame.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>

namespace banyan::ui {
namespace {

// The manager's announced frame on X11; empty elsewhere, or before it says.
QMargins AnnouncedFrameMargins(const QWidget& window) {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return {};
  xcb_connection_t* connection = x11->connection();
  constexpr char kName[] = "_NET_FRAME_EXTENTS";
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName),
                            nullptr),
      &std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE) return {};
  const auto id = static_cast<xcb_window_t>(window.winId());
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, id, atom->atom, XCB_ATOM_CARDINAL, 0, 4),
          nullptr),
      &std::free);
  if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) != 16) {
    return {};
  }
  const auto* extents = static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
  // left, right, top, bottom
  return {static_cast<int>(extents[0]), static_cast<int>(extents[2]), static_cast<int>(extents[1]),
          static_cast<int>(extents[3])};
}

}  // namespace

QMargins WindowFrameMargins(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  const QRect client = window.geometry();
  const QMargins known(client.left() - frame.left(), client.top() - frame.top(),
                       frame.right() - client.right(), frame.bottom() - client.bottom());
  if (!known.isNull()) return known;
  return AnnouncedFrameMargins(window);
}

}  // namespace banyan::ui
