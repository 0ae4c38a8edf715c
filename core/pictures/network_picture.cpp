#include "core/pictures/network_picture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>

#include "core/fabrics/benes.h"
#include "core/lab/lab_figures.h"
#include "core/lab/lab_texts.h"
#include "core/pictures/board_picture.h"
#include "core/pictures/scheme_picture.h"
#include "model/messages.h"

namespace banyan::lab {
namespace {

using draw::kBlack;
using draw::kWhite;

draw::Point Centre(const draw::Box& box) {
  return {box.X + box.W / 2, box.Y + box.H / 2};
}

// Letters of a UTF-8 text: its bytes less the continuation bytes.
std::size_t Letters(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Hue (degrees), saturation and value (0..255) to RGB, rounded as a 16-bit
// colour is and then brought to 8 bits, so that the desktop's colours stay
// what they were when the toolkit converted them.
draw::Color FromHsv(int hue, int saturation, int value) {
  const float h = static_cast<float>(hue % 360) / 60.0F;
  const float s = static_cast<float>(saturation * 257) / 65535.0F;
  const float v = static_cast<float>(value * 257) / 65535.0F;
  const int sector = static_cast<int>(h);
  const float f = h - static_cast<float>(sector);
  const float p = v * (1.0F - s);
  const float q = v * (1.0F - s * f);
  const float t = v * (1.0F - s * (1.0F - f));
  float r = v;
  float g = t;
  float b = p;
  switch (sector) {
    case 1:
      r = q, g = v, b = p;
      break;
    case 2:
      r = p, g = v, b = t;
      break;
    case 3:
      r = p, g = q, b = v;
      break;
    case 4:
      r = t, g = p, b = v;
      break;
    case 5:
      r = v, g = p, b = q;
      break;
    default:
      break;
  }
  const auto eight = [](float channel) {
    const auto wide = static_cast<unsigned>(std::lround(channel * 65535.0F));
    return static_cast<std::uint8_t>((wide - (wide >> 8) + 0x80) >> 8);
  };
  return {eight(r), eight(g), eight(b)};
}

}  // namespace

namespace {

LabSettings TwoByTwo(int stages) {
  LabSettings settings;
  settings.Stages = stages;
  return settings;
}

int Columns(const LabSettings& settings) {
  switch (settings.Fabric) {
    case load::FabricKind::Banyan:
      return settings.Stages;
    case load::FabricKind::BatcherBanyan:
      return settings.Stages + 1;
    case load::FabricKind::Benes:
      return 1 + load::BenesStages(lab::Ports(settings));
    case load::FabricKind::Clos:
      return 4;  // the inputs' queues, then the three stages of switches
    default:
      return 1;
  }
}

}  // namespace

NetworkLayout::NetworkLayout(int stages, draw::Box area) : NetworkLayout(TwoByTwo(stages), area) {}

NetworkLayout::NetworkLayout(const LabSettings& settings, draw::Box area, double textScale)
    : stages_(Columns(settings)),
      ports_(lab::Ports(settings)),
      radix_(static_cast<std::uint32_t>(settings.Radix)),
      firstElementColumn_(settings.Fabric == load::FabricKind::Banyan ? 1
                          : settings.Fabric == load::FabricKind::BatcherBanyan ||
                                  settings.Fabric == load::FabricKind::Benes
                              ? 2
                              : stages_ + 1),
      clos_(settings.Fabric == load::FabricKind::Clos ? std::optional(Applied(settings).Clos)
                                                      : std::nullopt),
      textScale_(textScale),
      area_(area) {
  const int stages = stages_;
  const int bits = std::countr_zero(ports_);
  // The type the zoom asks for, from the lane a port would have; a strip at
  // the top for the stages' numbers, as tall as their type.
  constexpr double kHeader = 16;
  scaledPixels_ = std::clamp((area.H - kHeader) / ports_ * 0.8, 7.0, 14.0) * textScale;
  headerPixels_ = std::min(scaledPixels_, 14.0 * 2.5);
  const double header = std::ceil(kHeader * std::max(1.0, headerPixels_ / 14.0));
  pitch_ = (area.H - header) / ports_;
  top_ = area.Y + header;
  // The ports' type: as the zoom asks, where a port's lane holds it.
  fontPixels_ = std::min(scaledPixels_, std::max(7.0, pitch_ * 0.95));
  // Room for the port numbers at the left; at the right, each output's key,
  // its number in binary and a read-out count of up to six digits, in the
  // picture's font (a digit is under 0.6 em). Where the zoom's type would
  // not fit the room a picture this wide can give, the type gives way.
  const double inputDigits = static_cast<double>(std::to_string(ports_ - 1).size());
  const double numbers =
      std::clamp(inputDigits * 0.6 * fontPixels_ + 6, std::clamp(area.W * 0.04, 22.0, 36.0),
                 std::max(36.0, area.W * 0.1));
  const int groups = DigitBits() > 1 ? bits / DigitBits() - 1 : 0;  // the spaces between digits
  const double characters = bits + groups + 2 + 6;
  const double key = std::min(pitch_ * 0.7, 10.0) + 6;
  const double wanted = key + characters * 0.6 * fontPixels_;
  const double outputs = std::clamp(wanted, 70.0, std::max(70.0, area.W * 0.3));
  fontPixels_ = std::max(7.0, std::min({fontPixels_, (numbers - 6) / (inputDigits * 0.6),
                                        (outputs - key) / (characters * 0.6)}));
  inputX_ = area.X + numbers;
  outputX_ = Right(area) - outputs;
  const double span = std::max(1.0, outputX_ - inputX_);
  // Each stage: a gap for the wires, then its box; one more gap at the end.
  // The gaps are wider than the boxes, so that crossing wires stay apart.
  // A crossbar's one box takes most of the width, and boxes with queues
  // are wider, for their cells.
  const double kGapPerBox = stages == 1 && firstElementColumn_ != 1 ? 0.5
                            : settings.Depth > 1                    ? 0.8
                            : firstElementColumn_ == 1              ? 1.6
                                                                    : 1.2;
  boxWidth_ = span / (stages + kGapPerBox * (stages + 1));
  const double gap = boxWidth_ * kGapPerBox;
  firstBoxX_ = inputX_ + gap;
  columnStep_ = boxWidth_ + gap;
}

int NetworkLayout::DigitBits() const {
  return firstElementColumn_ <= stages_ ? std::countr_zero(radix_) : 1;
}

std::uint32_t NetworkLayout::BoxPorts(int column) const {
  if (clos_ && column > 1) {
    return static_cast<std::uint32_t>(column == 3 ? clos_->Switches : clos_->PerSwitch);
  }
  return column >= firstElementColumn_ ? radix_ : ports_;
}

draw::Box NetworkLayout::Box(int stage, std::uint32_t row) const {
  const double x = firstBoxX_ + (stage - 1) * columnStep_;
  const double inset = pitch_ * 0.15;
  // A Clos network's m middle switches share the height of its N lanes.
  const double span = clos_ && stage == 3 ? static_cast<double>(ports_) / clos_->Middle * pitch_
                                          : BoxPorts(stage) * pitch_;
  return {x, top_ + row * span + inset, boxWidth_, span - 2 * inset};
}

draw::Box NetworkLayout::Numbers(bool inputs) const {
  if (inputs) return {area_.X, top_, inputX_ - area_.X - 3, pitch_ * ports_};
  return {outputX_ + 3, top_, Right(area_) - outputX_ - 3, pitch_ * ports_};
}

draw::Box NetworkLayout::StageHeader(int stage) const {
  const draw::Box box = Box(stage, 0);
  return {box.X - boxWidth_, area_.Y, 3 * boxWidth_, top_ - area_.Y};
}

double NetworkLayout::FontPixels() const {
  return fontPixels_;
}

draw::Color DestinationColor(std::uint32_t output, std::uint32_t ports) {
  // The golden angle keeps neighbours apart in hue however many outputs.
  const double hue = std::fmod(output * 137.50776 + 10.0, 360.0);
  const int value = ports <= 8 ? 190 : 175;
  return FromHsv(static_cast<int>(hue), 230, value);
}

draw::Color DigitColor(std::uint32_t digit) {
  static constexpr draw::Color kPalette[] = {
      {0, 114, 178},  {230, 159, 0}, {0, 158, 115}, {204, 121, 167},
      {86, 180, 233}, {213, 94, 0},  {170, 150, 0}, {0, 0, 0},
  };
  return kPalette[digit % std::size(kPalette)];
}

PacketColours::PacketColours(const LabSession& session, const PictureOptions& options)
    : ports_(session.Ports()),
      stages_(session.Settings().Fabric == load::FabricKind::Banyan ||
                      session.Settings().Fabric == load::FabricKind::BatcherBanyan
                  ? session.Settings().Stages
                  : 0),
      firstElementColumn_(session.Settings().Fabric == load::FabricKind::BatcherBanyan ? 2 : 1),
      digitBits_(std::countr_zero(static_cast<unsigned>(session.Settings().Radix))),
      options_(options) {}

draw::Color PacketColours::Of(load::Cell packet, int column) const {
  const std::uint32_t destination = load::Destination(packet);
  if (options_.Highlight && destination != *options_.Highlight) return kPaleOther;
  if (options_.Colours == Colouring::Destination || stages_ == 0) {
    return DestinationColor(destination, ports_);
  }
  // The stage that routes it next; at the outputs, the last, which brought
  // it there.
  const int stage = std::clamp(column - firstElementColumn_ + 1, 1, stages_);
  const int shift = digitBits_ * (stages_ - stage);
  return DigitColor((destination >> shift) & ((1U << digitBits_) - 1));
}

draw::Color PacketColours::OfOutput(std::uint32_t output) const {
  if (options_.Colours == Colouring::Destination || stages_ == 0) {
    return DestinationColor(output, ports_);
  }
  return DigitColor(output & ((1U << digitBits_) - 1));
}

std::optional<PacketSpot> SpotAt(const std::vector<PacketSpot>& spots, draw::Point point) {
  for (const PacketSpot& spot : spots) {
    const draw::Box& a = spot.Area;
    if (point.X >= a.X - 1 && point.X <= a.X + a.W + 1 && point.Y >= a.Y - 1 &&
        point.Y <= a.Y + a.H + 1) {
      return spot;
    }
  }
  return std::nullopt;
}

std::string DescribePacket(const LabSession& session, const NetworkLayout& layout,
                           const PacketSpot& spot) {
  const std::uint32_t destination = load::Destination(spot.Packet);
  const int bits = std::countr_zero(layout.Ports());
  const auto n = [](auto value) { return std::to_string(value); };
  // Stamps and ages count modulo 2^32, as the run counts them.
  const std::string age = n(static_cast<std::uint32_t>(session.Cycle()) - load::Stamp(spot.Packet));
  const std::string place =
      spot.Place > 0 ? Fill(texts::kInspectQueuePlace, {n(spot.Place + 1)}) : std::string();
  if (!load::HasElements(session.Settings().Fabric)) {
    // A crossbar, and a network set by an algorithm, route by no digit of
    // the address: its destination in binary, whole.
    std::string binary;
    for (int bit = bits - 1; bit >= 0; --bit)
      binary += ((destination >> bit) & 1U) != 0 ? '1' : '0';
    return Fill(texts::kInspectPacketWhole,
                {n(load::Source(spot.Packet)), n(destination), binary, age}) +
           place;
  }
  const int digitBits = layout.DigitBits();
  // Digits routed by: the stages of elements it has crossed.
  const int columnsCrossed = spot.Column - layout.FirstElementColumn();
  const int routed = layout.FirstElementColumn() > layout.Stages()
                         ? (spot.Column > layout.Stages() ? bits : 0)
                         : std::clamp(columnsCrossed, 0, bits / digitBits) * digitBits;
  std::string binary = "[";
  for (int bit = bits - 1; bit >= 0; --bit) {
    if (bits - 1 - bit == routed) binary += ']';
    binary += ((destination >> bit) & 1U) != 0 ? '1' : '0';
  }
  if (routed == bits) binary += ']';
  return Fill(texts::kInspectPacket,
              {n(load::Source(spot.Packet)), n(destination), binary, n(routed), n(bits), age}) +
         place;
}

std::vector<PacketSpot> InReadingOrder(std::vector<PacketSpot> spots) {
  std::stable_sort(spots.begin(), spots.end(), [](const PacketSpot& a, const PacketSpot& b) {
    if (a.Column != b.Column) return a.Column < b.Column;
    if (a.Port != b.Port) return a.Port < b.Port;
    return a.Place < b.Place;
  });
  return spots;
}

std::optional<std::size_t> StepFocus(std::optional<std::size_t> focus, std::size_t packets,
                                     int step) {
  if (packets == 0) return std::nullopt;
  const auto count = static_cast<long long>(packets);
  const long long at = focus ? static_cast<long long>(*focus) + step : 0;
  return static_cast<std::size_t>(((at % count) + count) % count);
}

namespace {
draw::Picture FabricOrTwoByTwo(const LabSession& session, const NetworkLayout& layout,
                               const PictureOptions& options, std::vector<PacketSpot>* spots);
}  // namespace

std::optional<KeyboardPacket> StepKeyboardPacket(const LabSession& session,
                                                 const NetworkLayout& layout,
                                                 std::optional<std::size_t> focus, int step) {
  std::vector<PacketSpot> spots;
  NetworkPicture(session, layout, {}, &spots);
  const std::optional<std::size_t> reached = StepFocus(focus, spots.size(), step);
  if (!reached) return std::nullopt;
  const PacketSpot spot = InReadingOrder(spots)[*reached];
  return KeyboardPacket{*reached, DescribePacket(session, layout, spot),
                        load::Destination(spot.Packet)};
}

draw::Picture NetworkPicture(const LabSession& session, const NetworkLayout& layout,
                             const PictureOptions& options, std::vector<PacketSpot>* spots) {
  std::vector<PacketSpot> own;
  std::vector<PacketSpot>& found = spots != nullptr ? *spots : own;
  found.clear();
  if (options.Board != nullptr) return BoardPicture(*options.Board, layout, options.BoardFocus);
  draw::Picture picture = FabricOrTwoByTwo(session, layout, options, &found);
  if (options.Focus && *options.Focus < found.size()) {
    const draw::Box spot = InReadingOrder(found)[*options.Focus].Area;
    picture.Add(draw::StrokeBox{
        {spot.X - 3, spot.Y - 3, spot.W + 6, spot.H + 6}, kFocusFrame, 2.0, false, kWhite});
  }
  return picture;
}

namespace {
draw::Picture FabricOrTwoByTwo(const LabSession& session, const NetworkLayout& layout,
                               const PictureOptions& options, std::vector<PacketSpot>* spots) {
  if (!IsTwoByTwoBanyan(session.Settings())) {
    return FabricPicture(session, layout, options, spots);
  }
  const PacketColours colours(session, options);
  draw::Picture picture;
  const load::BanyanNetwork& network = session.Network();
  const int stages = layout.Stages();
  const std::uint32_t ports = layout.Ports();
  const double pitch = layout.Pitch();
  const double busyWidth = std::clamp(pitch * 0.22, 2.0, 4.0);
  // Level lines land on whole pixels and stay crisp; only the slanted wires
  // between stages are smoothed.
  const auto wire = [&](load::Cell packet, int column, draw::Point from, draw::Point to,
                        draw::LineFit fit) {
    if (packet == 0) {
      picture.Add(draw::Line{from, to, kBlack, 1.0, draw::Dash::Solid, fit});
    } else {
      picture.Add(
          draw::Line{from, to, colours.Of(packet, column), busyWidth, draw::Dash::Solid, fit});
    }
  };
  const draw::Font font{layout.FontPixels(), false};

  // Input stubs, the wires between stages and the output wires: in the
  // colour of the packet that crossed it in the last cycle, as in every
  // fabric's picture, so that a packet waiting at a wire's end leaves it
  // black.
  for (std::uint32_t port = 0; port < ports; ++port) {
    const double y = layout.PortY(port);
    wire(0, 1, {layout.InputX(), y}, {layout.Box(1, port / 2).X, y}, draw::LineFit::Crisp);
    wire(session.CrossedOnto(stages + 1, port), stages + 1,
         {Right(layout.Box(stages, port / 2)), y}, {layout.OutputX(), y}, draw::LineFit::Crisp);
  }
  for (int stage = 1; stage < stages; ++stage) {
    for (std::uint32_t port = 0; port < ports; ++port) {
      const std::uint32_t next = network.NextInput(stage, port);
      wire(session.CrossedOnto(stage + 1, next), stage + 1,
           {Right(layout.Box(stage, port / 2)), layout.PortY(port)},
           {layout.Box(stage + 1, next / 2).X, layout.PortY(next)}, draw::LineFit::Smooth);
    }
  }

  // Element boxes: each waiting packet's request as a dotted line to the
  // output it asks for, as every fabric's picture draws it, so that a
  // conflict shows as two lines meeting before the step; packets waiting
  // at the inputs, losses of this cycle.
  const double mark = std::clamp(pitch * 0.45, 3.0, 9.0);
  for (int stage = 1; stage <= stages; ++stage) {
    for (std::uint32_t row = 0; row < ports / 2; ++row) {
      const draw::Box box = layout.Box(stage, row);
      picture.Add(draw::StrokeBox{box, kBlack, 1.0, true, kWhite});
      const ElementState& element = session.Element(stage, row);
      const double y0 = layout.PortY(2 * row);
      const double y1 = layout.PortY(2 * row + 1);
      const double in = box.X + mark + 2;
      const double out = Right(box) - 1;
      for (std::uint32_t k = 0; k < 2; ++k) {
        if (network.At(stage, 2 * row + k) == 0) continue;
        const std::uint32_t wanted = network.Wants(stage, 2 * row + k);
        picture.Add(draw::Line{{in, k == 0 ? y0 : y1},
                               {out, wanted == 0 ? y0 : y1},
                               kBlack,
                               1.0,
                               draw::Dash::Dotted,
                               wanted == k ? draw::LineFit::Crisp : draw::LineFit::Smooth});
      }
      for (int k = 0; k < 2; ++k) {
        const double y = k == 0 ? y0 : y1;
        const load::Cell waiting = network.At(stage, 2 * row + static_cast<std::uint32_t>(k));
        const draw::Box spot{box.X + 1.5, y - mark / 2, mark, mark};
        if (waiting != 0) {
          picture.Add(draw::FillBox{spot, colours.Of(waiting, stage)});
          if (element.Waited[k]) AddWaitFrame(picture, spot);
          if (spots != nullptr) {
            spots->push_back({spot, waiting, stage, 2 * row + static_cast<std::uint32_t>(k), 0});
          }
        }
        if (element.Dropped[k]) AddLossCross(picture, spot);
      }
      if (pitch >= 12) {
        // The designed window's name: its row and then its stage, which is
        // one digit at every size the lab draws, so that КЭ123 is row 12.
        // On white, so that a crossing's dotted lines never run through it,
        // in a font small enough for the box's free part (a character is
        // taken as 0.62 em wide), and left out where that would be unread-
        // ably small.
        const draw::Box area{box.X + mark + 2, box.Y, box.W - mark - 3, box.H};
        const std::string name = ElementLabel(static_cast<int>(row) + 1, stage);
        const auto characters = static_cast<double>(name.size() - 2);  // "КЭ" is 4 bytes, 2 letters
        const double fits = std::min(font.Pixels, area.W / (0.62 * characters));
        if (fits >= kSmallestLabelPixels) {
          picture.Add(draw::Text{Centre(area), name, draw::HorizontalAnchor::Centre,
                                 draw::VerticalAnchor::Middle, draw::Font{std::floor(fits), false},
                                 kBlack, draw::TextGround::Cleared});
        }
      }
    }
  }

  for (int stage = 1; stage <= stages; ++stage) {
    AddColumnHeader(picture, layout, stage, std::string(texts::kStageWord), std::to_string(stage));
  }
  AddPortColumns(picture, session, layout, colours);
  return picture;
}

}  // namespace

draw::Picture SlidePicture(const LabSession& session, draw::Box area, const PictureOptions& options,
                           double textScale) {
  constexpr double kMargin = 6;
  const std::string caption = SlideCaption(session);
  // A caption letter is about 0.55 of its type wide.
  const double pixels = std::floor(std::clamp(
      (area.W - 2 * kMargin) / (0.55 * static_cast<double>(Letters(caption))), 8.0, 18.0));
  const double band = std::ceil(pixels * 1.8);
  const NetworkLayout layout(
      session.Settings(),
      {area.X + kMargin, area.Y + band, area.W - 2 * kMargin, area.H - band - kMargin}, textScale);
  draw::Picture picture = NetworkPicture(session, layout, options);
  picture.Add(draw::Text{{area.X + kMargin, area.Y + band / 2},
                         caption,
                         draw::HorizontalAnchor::Left,
                         draw::VerticalAnchor::Middle,
                         draw::Font{pixels, true},
                         kBlack,
                         draw::TextGround::None});
  return picture;
}

void AddLossCross(draw::Picture& picture, const draw::Box& spot) {
  const double right = Right(spot);
  const double bottom = spot.Y + spot.H;
  picture.Add(draw::Line{
      {spot.X, spot.Y}, {right, bottom}, kDropRed, 2.0, draw::Dash::Solid, draw::LineFit::Crisp});
  picture.Add(draw::Line{
      {spot.X, bottom}, {right, spot.Y}, kDropRed, 2.0, draw::Dash::Solid, draw::LineFit::Crisp});
}

void AddWaitFrame(draw::Picture& picture, const draw::Box& spot) {
  picture.Add(draw::StrokeBox{
      {spot.X - 1, spot.Y - 1, spot.W + 2, spot.H + 2}, kBlack, 1.5, false, kWhite});
}

void AddColumnHeader(draw::Picture& picture, const NetworkLayout& layout, int column,
                     const std::string& word, const std::string& number) {
  // The word where a column's step leaves room for it (about 0.61 em a
  // letter, and a little to part it from the next), the number alone where
  // it does not.
  draw::Font font{layout.HeaderPixels(), false};
  const auto room = [&](const std::string& text) {
    return (5.5 / 9 * static_cast<double>(Letters(text)) + 0.5) * font.Pixels;
  };
  const std::string shown =
      layout.ColumnStep() >= room(word + number) || number.empty() ? word + number : number;
  if (layout.ColumnStep() < room(shown)) {
    // What still does not fit is set smaller to fit its column, and left
    // out where even the smallest type would run into the next.
    font.Pixels = std::floor(font.Pixels * layout.ColumnStep() / room(shown));
    if (font.Pixels < kSmallestLabelPixels) return;
  }
  picture.Add(draw::Text{Centre(layout.StageHeader(column)), shown, draw::HorizontalAnchor::Centre,
                         draw::VerticalAnchor::Middle, font, kBlack, draw::TextGround::None});
}

void AddPortColumns(draw::Picture& picture, const LabSession& session, const NetworkLayout& layout,
                    const PacketColours& colours) {
  AddPortNumbers(
      picture, layout, [&](std::uint32_t output) { return colours.OfOutput(output); },
      &session.ReadOutsPerOutput());
}

void AddPortNumbers(draw::Picture& picture, const NetworkLayout& layout,
                    const std::function<draw::Color(std::uint32_t)>& outputColour,
                    const std::vector<std::uint64_t>* readOuts) {
  // Port numbers under "входы" and "выходы", as the designed window writes
  // them: the inputs in decimal, the outputs in binary (the address bits the
  // stages route by, the first stage's the leftmost), each with its colour
  // and its read-outs.
  const std::uint32_t ports = layout.Ports();
  const int bits = std::countr_zero(ports);
  const double pitch = layout.Pitch();
  const draw::Font font{layout.FontPixels(), false};
  const auto text = [&](draw::Point at, std::string value, draw::HorizontalAnchor h) {
    picture.Add(draw::Text{at, std::move(value), h, draw::VerticalAnchor::Middle, font, kBlack,
                           draw::TextGround::None});
  };
  const draw::Box inputs = layout.Numbers(true);
  const draw::Box outputs = layout.Numbers(false);
  const double header = inputs.Y - layout.StageHeader(1).H / 2;
  // Each caption within the room before the first box and after the last,
  // in smaller type where the zoom's would run into a stage's header.
  const auto caption = [&](draw::Point at, std::string_view words, double room) {
    const double fits = room / (0.62 * static_cast<double>(Letters(std::string(words))));
    picture.Add(draw::Text{
        at, std::string(words), draw::HorizontalAnchor::Left, draw::VerticalAnchor::Middle,
        draw::Font{std::min(font.Pixels, std::max(7.0, std::floor(fits))), false}, kBlack,
        draw::TextGround::None});
  };
  caption({inputs.X, header}, draw::kInputsCaption, layout.Box(1, 0).X - inputs.X - 2);
  caption({outputs.X, header}, draw::kOutputsCaption, Right(outputs) - outputs.X);
  // Where a lane is lower than the smallest type, every k-th port is
  // numbered, so that no number is set over its neighbour's; every output
  // keeps its colour.
  const auto every = static_cast<std::uint32_t>(std::ceil(font.Pixels / pitch - 1e-9));
  for (std::uint32_t port = 0; port < ports; ++port) {
    const double y = layout.PortY(port);
    const bool numbered = port % every == 0;
    if (numbered) text({Right(inputs), y}, std::to_string(port), draw::HorizontalAnchor::Right);
    const double key = std::min(pitch * 0.7, 10.0);
    picture.Add(draw::FillBox{{outputs.X, y - key / 2, key, key}, outputColour(port)});
    if (!numbered) continue;
    std::string binary;
    for (int bit = bits - 1; bit >= 0; --bit) {
      binary += ((port >> bit) & 1U) != 0 ? '1' : '0';
      if (layout.DigitBits() > 1 && bit > 0 && bit % layout.DigitBits() == 0) binary += ' ';
    }
    text({outputs.X + key + 3, y},
         readOuts != nullptr ? binary + ": " + std::to_string((*readOuts)[port]) : binary,
         draw::HorizontalAnchor::Left);
  }
}

}  // namespace banyan::lab
