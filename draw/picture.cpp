/*
 * Turns a picture into a JSON array with one object per drawing operation, in the picture's order.
 * ToJson visits each operation and picks its members, while a JsonWriter formats them onto the end
 * of the same string. Each object must be opened before its members are written and closed after
 * them, since the writer keeps no state to check this.
 */
#include "draw/picture.h"

#include <cmath>
#include <cstdint>

#include "draw/json.h"

namespace banyan::draw {
namespace {

class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  // Writes "op" as the first member, with no comma before it; that is why Key can put a comma
  // before every later member.
  void Open(const char* op) {
    out_ += R"({"op":")";
    out_ += op;
    out_ += '"';
  }
  void Close() { out_ += '}'; }

  // A coordinate, rounded to a ten-thousandth of a pixel and written by
  // integer arithmetic: the same text on every target, and cheap, for a
  // picture holds thousands of them every frame.
  void Number(const char* key, double value) {
    Key(key);
    const double scaled = std::round(value * 10000.0);
    // Keeps the cast below within 64 bits, and within the range where a double still holds whole
    // numbers exactly. Larger values are written unrounded, and NaN or infinity becomes null.
    if (!std::isfinite(scaled) || std::abs(scaled) > 9e15) {
      AppendJsonNumber(out_, value);
      return;
    }
    auto n = static_cast<std::int64_t>(scaled);
    // The sign goes out first because the division truncates: -0.5 is -5000, whose whole part 0
    // would lose it. A value that rounds to zero gets no sign.
    if (n < 0) {
      out_ += '-';
      n = -n;
    }
    out_ += std::to_string(n / 10000);
    std::int64_t fraction = n % 10000;
    // Besides leaving off the point, this guarantees a nonzero digit for the trimming loop below
    // to stop at.
    if (fraction == 0) return;
    char digits[5] = {'0', '0', '0', '0', '\0'};
    // Filled from the right so that leading zeros stay: 1.05 leaves the fraction 500, the digits
    // 0500, and after trimming ".05".
    for (int i = 3; i >= 0; --i, fraction /= 10) digits[i] = static_cast<char>('0' + fraction % 10);
    int end = 4;
    while (digits[end - 1] == '0') --end;
    out_ += '.';
    out_.append(digits, static_cast<std::size_t>(end));
  }
  // The value is not escaped, so this suits only fixed words such as those from Name; free text
  // goes through String.
  void Word(const char* key, const char* value) {
    Key(key);
    out_ += '"';
    out_ += value;
    out_ += '"';
  }
  void Flag(const char* key, bool value) {
    Key(key);
    out_ += value ? "true" : "false";
  }
  void Colour(const char* key, Color c) {
    Key(key);
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += "\"#";
    // Two hex digits a channel, high half first: 171 gives "ab".
    for (const std::uint8_t channel : {c.R, c.G, c.B}) {
      out_ += kHex[channel >> 4];
      out_ += kHex[channel & 15U];
    }
    out_ += '"';
  }
  void Area(const Box& box) {
    Number("x", box.X);
    Number("y", box.Y);
    Number("w", box.W);
    Number("h", box.H);
  }
  void String(const char* key, const std::string& value) {
    Key(key);
    AppendJsonString(out_, value);
  }

 private:
  void Key(const char* key) {
    out_ += ",\"";
    out_ += key;
    out_ += "\":";
  }
  // Not owned: ToJson appends its separators to this same string between objects, so it must
  // outlive the writer.
  std::string& out_;
};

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
  // Reached only by a value outside the enumerators; the other Name functions with a switch end in
  // a fallback word in the same way.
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

std::string ToJson(const Picture& picture) {
  std::string out = "[";
  JsonWriter json(out);
  bool first = true;
  for (const Operation& operation : picture.Operations) {
    // The separator goes before each object, so none trails the last one; an empty picture gives
    // just the two brackets on separate lines.
    out += first ? "\n" : ",\n";
    first = false;
    std::visit(Visitors{
                   [&](const FillBox& fill) {
                     json.Open("fill");
                     json.Area(fill.Area);
                     json.Colour("fill", fill.Fill);
                   },
                   [&](const StrokeBox& box) {
                     json.Open("box");
                     json.Area(box.Area);
                     json.Colour("stroke", box.Stroke);
                     json.Number("width", box.Width);
                     // An unfilled box has no "fill" member at all, so a reader must take its
                     // absence to mean no fill.
                     if (box.Filled) json.Colour("fill", box.Fill);
                   },
                   [&](const Line& line) {
                     json.Open("line");
                     json.Number("x1", line.From.X);
                     json.Number("y1", line.From.Y);
                     json.Number("x2", line.To.X);
                     json.Number("y2", line.To.Y);
                     json.Colour("stroke", line.Stroke);
                     json.Number("width", line.Width);
                     json.Word("dash", Name(line.Style));
                     json.Word("fit", Name(line.Fit));
                   },
                   [&](const Text& text) {
                     json.Open("text");
                     json.Number("x", text.At.X);
                     json.Number("y", text.At.Y);
                     json.String("text", text.Value);
                     json.Word("h", Name(text.Horizontal));
                     json.Word("v", Name(text.Vertical));
                     json.Number("size", text.Face.Pixels);
                     json.Flag("bold", text.Face.Bold);
                     json.Colour("ink", text.Ink);
                     json.Word("ground", Name(text.Ground));
                   },
               },
               operation);
    json.Close();
  }
  out += "\n]\n";
  return out;
}

}  // namespace banyan::draw
