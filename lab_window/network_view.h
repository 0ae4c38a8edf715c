#pragma once

#include <QWidget>
#include <optional>

#include "core/lab/lab_session.h"
#include "core/pictures/network_picture.h"

namespace banyan::lab {

// A view that draws on white, whatever the style's window colour, and takes
// no focus: a picture, not a control.
void MakePictureGround(QWidget& view);

// The network as it stands after the last cycle, scaled to the widget.
// Pointing at a packet tells its way; clicking one highlights every packet
// bound where it is, clicking elsewhere shows them all again.
class NetworkView : public QWidget {
  Q_OBJECT

 public:
  explicit NetworkView(const LabSession& session, QWidget* parent = nullptr);

  const PictureOptions& Options() const { return options_; }
  void SetColouring(Colouring colouring);
  // A phase of the coming matching of virtual output queues, or none.
  void SetPhase(std::optional<int> phase);
  // The board for routing by hand, shown in place of the run, or none. On
  // it a click or Enter on an input, an element or an output asks for that
  // target to be acted on; the arrows step from target to target.
  void SetBoard(const HandBoard* board);
  // Every packet shown again, as a newly opened scenario starts.
  void ClearHighlight();
  // The picture's text, from 1 (as its pitch sizes it) up, for a projector.
  void SetTextScale(double scale);
  double TextScale() const { return textScale_; }
  // What pointing at `point` tells; empty where no packet is.
  QString TextAt(QPoint point) const;
  NetworkLayout Layout() const;

  QSize sizeHint() const override { return {760, 600}; }

 signals:
  void BoardTargetChosen(const HandBoard::Target& target);

 public:
  QSize minimumSizeHint() const override { return {320, 240}; }
  // The layout of the picture in a view, or a file, of `size`: a margin of
  // 6 pixels all round.
  static NetworkLayout LayoutIn(const LabSettings& settings, QSize size, double textScale = 1);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // The keyboard's way to the same: the arrows step from packet to packet
  // (framed, and told as its tooltip and accessible description), Enter or
  // Space highlights its destination, Escape lets go of both.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::optional<PacketSpot> SpotAt(QPoint point) const;
  void StepFocus(int step);
  void StepBoardFocus(int step);
  void Tell(const QString& text);
  std::optional<std::uint32_t> focusedDestination_;

  const LabSession& session_;
  PictureOptions options_;
  double textScale_ = 1;
};

}  // namespace banyan::lab
