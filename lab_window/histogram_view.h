#pragma once

#include <QWidget>

#include "core/lab/lab_session.h"

namespace banyan::lab {

// The delays of the packets read out since the counting began, as bars.
class HistogramView : public QWidget {
  Q_OBJECT

 public:
  explicit HistogramView(const LabSession& session, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {330, 230}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const LabSession& session_;
};

}  // namespace banyan::lab
