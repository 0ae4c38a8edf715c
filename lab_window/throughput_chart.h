#pragma once

#include <QFont>
#include <QtCharts/QChartView>

#include "core/lab/lab_session.h"

class QLineSeries;
class QValueAxis;

namespace banyan::lab {

// The running throughput against the cycles, with the theory's figures for
// the same size and load as lines across: the class sees the measurement
// settle onto (or below) them.
class ThroughputChart : public QChartView {
  Q_OBJECT

 public:
  explicit ThroughputChart(const LabSession& session, QWidget* parent = nullptr);

  // Takes the session's history and theory in; the view repaints itself.
  void Refresh();

  QSize sizeHint() const override { return {330, 230}; }
  // The chart's text, from 1 (its designed size) up, for a projector.
  void SetTextScale(double scale);

 private:
  const LabSession& session_;
  QFont titleFont_;
  QFont labelFont_;
  QLineSeries* measured_;
  QLineSeries* patel_;
  QLineSeries* crossbar_;
  QValueAxis* cycles_;
  QValueAxis* throughput_;
};

}  // namespace banyan::lab
