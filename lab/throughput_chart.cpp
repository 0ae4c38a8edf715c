/*
 * Plots the measured throughput against the cycle, with two level dashed lines for the values the
 * theory gives. The constructor builds the chart once; Refresh then replaces the points of the
 * three series from the session, which is held by reference and must outlive this view.
 */
#include "lab/throughput_chart.h"

#include <QPen>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>

#include "lab/lab_texts.h"
#include "ui/qt_text.h"

namespace banyan::lab {

using ui::ToQString;

ThroughputChart::ThroughputChart(const LabSession& session, QWidget* parent)
    : QChartView(parent),
      session_(session),
      measured_(new QLineSeries),
      patel_(new QLineSeries),
      crossbar_(new QLineSeries),
      cycles_(new QValueAxis),
      throughput_(new QValueAxis) {
  auto* chart = new QChart;
  chart->setMargins(QMargins(2, 2, 2, 2));
  chart->setBackgroundRoundness(0);
  measured_->setName(ToQString(texts::kChartMeasured));
  measured_->setPen(QPen(QColor(0, 114, 178), 2.0));
  patel_->setName(ToQString(texts::kChartPatel));
  patel_->setPen(QPen(Qt::black, 1.5, Qt::DashLine));
  crossbar_->setName(ToQString(texts::kChartCrossbar));
  crossbar_->setPen(QPen(QColor(120, 120, 120), 1.5, Qt::DashLine));
  // The chart takes over the series here; a series must belong to it before an axis can be
  // attached below.
  for (QLineSeries* series : {measured_, patel_, crossbar_}) chart->addSeries(series);
  cycles_->setTitleText(ToQString(texts::kChartCycleAxis));
  cycles_->setLabelFormat(QStringLiteral("%d"));
  chart->setTitle(ToQString(texts::kChartTitle));
  throughput_->setRange(0.0, 1.0);
  throughput_->setLabelFormat(QStringLiteral("%.1f"));
  chart->addAxis(cycles_, Qt::AlignBottom);
  chart->addAxis(throughput_, Qt::AlignLeft);
  for (QLineSeries* series : {measured_, patel_, crossbar_}) {
    series->attachAxis(cycles_);
    series->attachAxis(throughput_);
  }
  chart->legend()->setAlignment(Qt::AlignBottom);
  setChart(chart);
  setRenderHint(QPainter::Antialiasing);
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(ToQString(texts::kChartName));
  // The cycle axis gets its range here, and the theory's lines their points.
  Refresh();
}

void ThroughputChart::Refresh() {
  const auto& history = session_.ThroughputHistory();
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(history.size()));
  for (const auto& point : history) {
    points.append(QPointF(static_cast<double>(point.Cycle), point.Throughput));
  }
  measured_->replace(points);
  // The axis spans at least ten cycles, so cycle 0 still gives a range of some width; at cycle 250
  // it ends at 250.
  const double last = std::max<double>(10.0, static_cast<double>(session_.Cycle()));
  cycles_->setRange(0.0, last);
  const LabSettings& settings = session_.Settings();
  const double patel = load::PatelThroughput(settings.Stages, settings.Load);
  const double crossbar = load::CrossbarThroughput(settings.Stages, settings.Load);
  // Two points make a level line. Both lines are replaced each time, as the axis's end or the
  // settings may have moved.
  patel_->replace(QList<QPointF>{{0.0, patel}, {last, patel}});
  crossbar_->replace(QList<QPointF>{{0.0, crossbar}, {last, crossbar}});
}

}  // namespace banyan::lab
