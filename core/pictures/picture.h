#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// A picture as plain data: what is drawn, in the order it is drawn, with no
// toolkit behind it. The Qt painter and the page's canvas replay the same
// list, each setting texts in its own fonts; nothing here measures text.
namespace banyan::draw {

struct Color {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  bool operator==(const Color&) const = default;
};

inline constexpr Color kWhite{255, 255, 255};
inline constexpr Color kBlack{0, 0, 0};

struct Point {
  double X = 0;
  double Y = 0;
  bool operator==(const Point&) const = default;
};

// A rectangle by its top-left corner and size.
struct Box {
  double X = 0;
  double Y = 0;
  double W = 0;
  double H = 0;
  bool operator==(const Box&) const = default;
};

// Every pixel whose centre lies inside the box, in one colour.
struct FillBox {
  Box Area;
  Color Fill;
};

// A box's outline, its stroke centred on the box's edges, over an optional
// fill of the box itself.
struct StrokeBox {
  Box Area;
  Color Stroke;
  double Width = 1;
  bool Filled = false;
  Color Fill;
};

enum class Dash { Solid, Dotted };

// How a line meets the pixel grid.
enum class LineFit {
  // Smoothed, flat caps, its geometry as given.
  Smooth,
  // Not smoothed, flat caps, its geometry as given.
  Crisp,
  // The design's convention on whole pixels: the pixels from the start up to
  // but not including the end; a 2-px line also covers the row (or column)
  // before it and the pixel above its start.
  DesignPixels,
};

struct Line {
  Point From;
  Point To;
  Color Stroke;
  double Width = 1;
  Dash Style = Dash::Solid;
  LineFit Fit = LineFit::Crisp;
};

// Where the pen of a DesignPixels line runs, for its stroke to cover the
// pixels the convention names at any scale: a stroke covers the pixels whose
// centres it contains, so the line moves by half a pixel against its
// direction, and a 1-px line by half a pixel across it too. Decided here
// once; every replayer draws the pen it is given.
struct Segment {
  Point From;
  Point To;
};
Segment DesignPen(const Line& line);

// Where a text's anchor point lies on the text's own box: its advance wide,
// the font's line height high.
enum class HorizontalAnchor { Left, Centre, Right };
enum class VerticalAnchor { Top, Middle, Bottom };

// What lies under a text: nothing; its box painted white (the design's opaque
// text); or its box widened by a pixel each side and painted white, so that
// no line runs through it.
enum class TextGround { None, Opaque, Cleared };

struct Font {
  double Pixels = 0;  // 0: the host's own font at its own size
  bool Bold = false;
  bool operator==(const Font&) const = default;
};

struct Text {
  Point At;
  std::string Value;  // UTF-8
  HorizontalAnchor Horizontal = HorizontalAnchor::Left;
  VerticalAnchor Vertical = VerticalAnchor::Top;
  Font Face;
  Color Ink;
  TextGround Ground = TextGround::None;
};

using Operation = std::variant<FillBox, StrokeBox, Line, Text>;

struct Picture {
  std::vector<Operation> Operations;

  void Add(Operation operation) { Operations.push_back(std::move(operation)); }
};

// Replays a picture: std::visit(Visitors{...}, operation) with one handler
// for each kind of operation, so that a new kind fails to compile until every
// surface draws it.
template <class... Handlers>
struct Visitors : Handlers... {
  using Handlers::operator()...;
};
template <class... Handlers>
Visitors(Handlers...) -> Visitors<Handlers...>;

// The picture as JSON: an array with one operation per line, which the page
// replays and tests compare. Coordinates are rounded to 1/10000 of a pixel.
std::string ToJson(const Picture& picture);

}  // namespace banyan::draw
