#pragma once

#include <QWidget>

#include "lab/lab_session.h"
#include "lab/network_picture.h"

namespace banyan::lab {

// The network as it stands after the last cycle, scaled to the widget.
class NetworkView : public QWidget {
  Q_OBJECT

 public:
  explicit NetworkView(const LabSession& session, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {760, 600}; }
  QSize minimumSizeHint() const override { return {320, 240}; }
  // The layout of the picture in a view, or a file, of `size`: a margin of
  // 6 pixels all round.
  static NetworkLayout LayoutIn(const LabSettings& settings, QSize size);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const LabSession& session_;
};

}  // namespace banyan::lab
