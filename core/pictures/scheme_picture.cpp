/*
 * Builds the picture of the whole switching scheme from the coordinates, packets and settings
 * stored in its elements. SchemePicture first evaluates the scheme, then a SchemeDrawing made for
 * that one call adds the operations back to front: white ground, elements with their stubs and
 * dotted settings, wires between stages, captions. The order matters because filled boxes and
 * opaque texts cover what was added before them. All lines use the DesignPixels fit, which leaves
 * out the end pixel, and the one-pixel offsets at the stubs allow for that.
 */
#include "core/pictures/scheme_picture.h"

#include "model/evaluation.h"
#include "model/messages.h"

namespace banyan::draw {
namespace {

// Keeps references to the two packet strings, so both must outlive the object. Draw moves the
// picture out, so an object serves for one drawing.
class SchemeDrawing {
 public:
  SchemeDrawing(const std::string& packetA, const std::string& packetB,
                const SchemeTextMetrics& metrics)
      : packetA_(packetA), packetB_(packetB), metrics_(metrics) {}

  Picture Draw(const Scheme& scheme, std::int32_t panelHeight) {
    const Rect area = SchemeArea(panelHeight);
    picture_.Add(FillBox{
        {static_cast<double>(area.Left), static_cast<double>(area.Top),
         static_cast<double>(area.Right - area.Left), static_cast<double>(area.Bottom - area.Top)},
        kWhite});
    for (int row = 1; row <= Scheme::kRows; ++row) {
      for (int stage = 1; stage <= Scheme::kStages; ++stage) {
        DrawElement(scheme(row, stage), row, stage);
      }
    }
    for (int row = 1; row <= Scheme::kRows; ++row) {
      // Stops before the last stage, whose outputs have no following element to be wired to. For
      // the stages drawn here Link is followed without a test and must be set.
      for (int stage = 1; stage < Scheme::kStages; ++stage) {
        for (const KNt* out : {&scheme(row, stage).Out0, &scheme(row, stage).Out1}) {
          Wire(out->Packet, Dash::Solid, out->X1, out->Y1, out->Link->X1, out->Link->Y1);
        }
      }
    }
    DrawCaptions(scheme);
    return std::move(picture_);
  }

 private:
  // A wire carrying packet A or B is 2 px wide in its colour; any other, 1 px
  // black.
  void Wire(const std::string& packet, Dash dash, int x1, int y1, int x2, int y2) {
    // Packet A is compared first, so a wire takes A's colour when both packets are equal. The
    // width is then chosen by colour, which works as long as neither packet's colour is black.
    Color color = kBlack;
    if (packet == packetA_) {
      color = kPacketAColor;
    } else if (packet == packetB_) {
      color = kPacketBColor;
    }
    picture_.Add(Line{{static_cast<double>(x1), static_cast<double>(y1)},
                      {static_cast<double>(x2), static_cast<double>(y2)},
                      color,
                      color == kBlack ? 1.0 : 2.0,
                      dash,
                      LineFit::DesignPixels});
  }

  // Starts one pixel past the input's stub and runs up to the output's stub, so the dotted line
  // does not overlap the solid ones.
  void Connection(const KNt& in, const KNt& out) {
    // From the inner point of the input to that of the output.
    picture_.Add(Line{{static_cast<double>(in.X2 + 1), static_cast<double>(in.Y2)},
                      {static_cast<double>(out.X2 - 1), static_cast<double>(out.Y2)},
                      kBlack,
                      1.0,
                      Dash::Dotted,
                      LineFit::DesignPixels});
  }

  // Font size 0 leaves the size to the host. The opaque ground paints the text's box white, so a
  // caption hides whatever was added under it earlier.
  void Caption(int x, int y, std::string text, HorizontalAnchor h, VerticalAnchor v, bool bold) {
    picture_.Add(Text{{static_cast<double>(x), static_cast<double>(y)},
                      std::move(text),
                      h,
                      v,
                      Font{0, bold},
                      kBlack,
                      TextGround::Opaque});
  }

  void DrawElement(const Kel& e, int row, int stage) {
    // The box covers e.X .. e.X + W - 1; its outline runs through the middle
    // of the edge pixels.
    picture_.Add(StrokeBox{{e.X + 0.5, e.Y + 0.5, e.W - 1.0, e.H - 1.0}, kBlack, 1, true, kWhite});
    // Centred by hand with a left anchor and the width of the widest label, so every label starts
    // at the same offset from its box whatever its own width.
    Caption(e.X + e.W / 2 - metrics_.LabelWidth / 2, e.Y - 2, ElementLabel(row, stage),
            HorizontalAnchor::Left, VerticalAnchor::Bottom, false);

    // A waiting input shows no connection.
    if (e.State == Straight) {
      // Blocked holds the number of the waiting input: 0 hides the connection of In0, 1 that of
      // In1, and any other value shows both. A State that is neither Straight nor Cross draws no
      // connection.
      if (e.Blocked != 0) Connection(e.In0, e.Out0);
      if (e.Blocked != 1) Connection(e.In1, e.Out1);
    } else if (e.State == Cross) {
      if (e.Blocked != 0) Connection(e.In0, e.Out1);
      if (e.Blocked != 1) Connection(e.In1, e.Out0);
    }

    for (const KNt* in : {&e.In0, &e.In1}) {
      // The end of a DesignPixels line is not drawn, so aiming at X2 + 1 is what includes pixel
      // X2. The output stubs below run the other way and aim at X2 - 1 for the same reason.
      Wire(in->Packet, Dash::Solid, in->X1, in->Y1, in->X2 + 1, in->Y2);
    }
    for (const KNt* out : {&e.Out0, &e.Out1}) {
      Wire(out->Packet, Dash::Solid, out->X1, out->Y1, out->X2 - 1, out->Y2);
    }
    Caption(e.Out0.X1 - 1, e.Out0.Y1 - 2, "0", HorizontalAnchor::Right, VerticalAnchor::Bottom,
            false);
    Caption(e.Out1.X1 - 1, e.Out1.Y1 + 2, "1", HorizontalAnchor::Right, VerticalAnchor::Top, false);
  }

  void DrawCaptions(const Scheme& scheme) {
    const int digit = metrics_.BoldDigitWidth;
    const Kel& first = scheme(1, 1);
    Caption(first.In0.X1, first.Y - 30, std::string(kInputsCaption), HorizontalAnchor::Right,
            VerticalAnchor::Top, true);
    Caption(scheme(1, Scheme::kStages).Out0.X1, first.Y - 30, std::string(kOutputsCaption),
            HorizontalAnchor::Left, VerticalAnchor::Top, true);
    for (int n = 0; n < Scheme::kPorts; ++n) {
      const KNt& input = scheme.Input(n);
      Caption(input.X1 - 3 * digit, input.Y1, std::to_string(n), HorizontalAnchor::Left,
              VerticalAnchor::Middle, true);
      const KNt& output = scheme.Output(n);
      std::string binary;
      // Writes the port's three address bits, highest first: output 6 reads "110". Three bits are
      // enough for ports 0 to 7 only.
      for (int bit = 2; bit >= 0; --bit) binary += ((n >> bit) & 1) != 0 ? '1' : '0';
      Caption(output.X1 + 2 * digit, output.Y1, binary, HorizontalAnchor::Left,
              VerticalAnchor::Middle, true);
    }
  }

  const std::string& packetA_;
  const std::string& packetB_;
  SchemeTextMetrics metrics_;
  Picture picture_;
};

}  // namespace

// Changes the scheme it is given. The evaluation must come before Draw, which takes the scheme as
// const and only reads State and Blocked.
Picture SchemePicture(Scheme& scheme, std::int32_t panelHeight, const std::string& packetA,
                      const std::string& packetB, const SchemeTextMetrics& metrics) {
  // Each element's setting depends on that element alone, so evaluating them
  // all first gives what evaluating each just before its drawing would.
  EvaluateScheme(scheme);
  return SchemeDrawing(packetA, packetB, metrics).Draw(scheme, panelHeight);
}

}  // namespace banyan::draw
