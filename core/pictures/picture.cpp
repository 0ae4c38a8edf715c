/*
 * Turns a Picture into JSON text, keeping the operations in list order because later ones paint
 * over earlier ones. ToJson visits each operation with one handler per kind, and the small helpers
 * spell colours, boxes and enumerators as the strings and keys a replayer reads. For a
 * DesignPixels line it also writes the path from DesignPen beside the line's own ends, so that a
 * replayer need not work out the half-pixel shifts. Nothing is kept between calls.
 */
#include "core/pictures/picture.h"

#include <cmath>
#include <cstdint>

#include "core/pictures/json.h"

namespace banyan::draw {
namespace {

// Each channel gives exactly two digits, the high four bits first, so small values keep their
// leading zero: {0, 128, 0} becomes "#008000".
std::string Hex(Color c) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "#";
  for (const std::uint8_t channel : {c.R, c.G, c.B}) {
    text += kHex[channel >> 4];
    text += kHex[channel & 15U];
  }
  return text;
}

void Area(JsonObject& json, const Box& box) {
  json.Coordinate("x", box.X).Coordinate("y", box.Y).Coordinate("w", box.W).Coordinate("h", box.H);
}

const char* Name(Dash dash) {
  return dash == Dash::Solid ? "solid" : "dotted";
}

const char* Name(LineFit fit) {
  switch (fit) {
    case LineFit::Smooth:
      return "smooth";
    case LineFit::Crisp:
      return "crisp";
    case LineFit::DesignPixels:
      return "design";
  }
  // Reached only by a value outside the enumerators; it falls back to the fit a Line has by
  // default. The other Name functions end in the same way.
  return "crisp";
}

const char* Name(HorizontalAnchor anchor) {
  switch (anchor) {
    case HorizontalAnchor::Left:
      return "left";
    case HorizontalAnchor::Centre:
      return "centre";
    case HorizontalAnchor::Right:
      return "right";
  }
  return "left";
}

const char* Name(VerticalAnchor anchor) {
  switch (anchor) {
    case VerticalAnchor::Top:
      return "top";
    case VerticalAnchor::Middle:
      return "middle";
    case VerticalAnchor::Bottom:
      return "bottom";
  }
  return "top";
}

const char* Name(TextGround ground) {
  switch (ground) {
    case TextGround::None:
      return "none";
    case TextGround::Opaque:
      return "opaque";
    case TextGround::Cleared:
      return "cleared";
  }
  return "none";
}

}  // namespace

// The shift depends on the direction of travel, so swapping From and To changes which end pixel is
// left out: a 1-px line from x 15 to x 10 gets its pen from 16 to 11 and covers pixels 15 down to
// 11.
Segment DesignPen(const Line& line) {
  const double dx = line.To.X - line.From.X;
  const double dy = line.To.Y - line.From.Y;
  const double length = std::hypot(dx, dy);
  // A line of no length has no direction; zeros here avoid a division by zero.
  const double ux = length > 0 ? dx / length : 0;
  const double uy = length > 0 ? dy / length : 0;
  const bool thin = line.Width < 1.5;
  // Going right, u is (1, 0), so a thin line from (10, 20) to (15, 20) moves by (0, 0.5) and
  // covers pixels 10 to 14 of row 20. The factor |u| cancels the sideways half pixel of a wide
  // line: at width 2 the same line stays at y 20 and covers rows 19 and 20.
  const double shiftX = thin ? 0.5 - 0.5 * ux : (0.5 - 0.5 * ux) * std::abs(ux);
  const double shiftY = thin ? 0.5 - 0.5 * uy : (0.5 - 0.5 * uy) * std::abs(uy);
  return {{line.From.X + shiftX, line.From.Y + shiftY}, {line.To.X + shiftX, line.To.Y + shiftY}};
}

std::string ToJson(const Picture& picture) {
  std::string out = "[";
  bool first = true;
  for (const Operation& operation : picture.Operations) {
    // The comma goes before every operation but the first, since JSON allows none after the last.
    out += first ? "\n" : ",\n";
    first = false;
    JsonObject json(out);
    std::visit(Visitors{
                   [&](const FillBox& fill) {
                     json.Text("op", "fill");
                     Area(json, fill.Area);
                     json.Text("fill", Hex(fill.Fill));
                   },
                   [&](const StrokeBox& box) {
                     json.Text("op", "box");
                     Area(json, box.Area);
                     json.Text("stroke", Hex(box.Stroke)).Coordinate("width", box.Width);
                     // An outline without a fill has no "fill" key at all, so a reader must test
                     // for the key.
                     if (box.Filled) json.Text("fill", Hex(box.Fill));
                   },
                   [&](const Line& line) {
                     json.Text("op", "line")
                         .Coordinate("x1", line.From.X)
                         .Coordinate("y1", line.From.Y)
                         .Coordinate("x2", line.To.X)
                         .Coordinate("y2", line.To.Y)
                         .Text("stroke", Hex(line.Stroke))
                         .Coordinate("width", line.Width)
                         .Text("dash", Name(line.Style))
                         .Text("fit", Name(line.Fit));
                     if (line.Fit == LineFit::DesignPixels) {
                       const Segment pen = DesignPen(line);
                       json.Coordinate("px1", pen.From.X)
                           .Coordinate("py1", pen.From.Y)
                           .Coordinate("px2", pen.To.X)
                           .Coordinate("py2", pen.To.Y);
                     }
                   },
                   [&](const Text& text) {
                     json.Text("op", "text")
                         .Coordinate("x", text.At.X)
                         .Coordinate("y", text.At.Y)
                         .Text("text", text.Value)
                         .Text("h", Name(text.Horizontal))
                         .Text("v", Name(text.Vertical))
                         .Coordinate("size", text.Face.Pixels)
                         .Flag("bold", text.Face.Bold)
                         .Text("ink", Hex(text.Ink))
                         .Text("ground", Name(text.Ground));
                   },
               },
               operation);
    json.Close();
  }
  out += "\n]\n";
  return out;
}

}  // namespace banyan::draw
