#include "lab_window/throughput_chart.h"

#include "core/lab/lab_figures.h"

#include <QPen>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

#include "core/lab/lab_texts.h"
#include "qt/qt_text.h"

namespace banyan::lab {

using ui::ToQString;

ThroughputChart::ThroughputChart(const LabSession& session, QWidget* parent)
    // The view is made with its chart: a view made without one makes a chart
    // of its own, which setChart would only release, never free.
    : QChartView(new QChart, parent),
      session_(session),
      measured_(new QLineSeries),
      patel_(new QLineSeries),
      crossbar_(new QLineSeries),
      cycles_(new QValueAxis),
      throughput_(new QValueAxis) {
  QChart* chart = this->chart();
  chart->setMargins(QMargins(2, 2, 2, 2));
  chart->setBackgroundRoundness(0);
  measured_->setName(ToQString(texts::kChartMeasured));
  measured_->setPen(QPen(QColor(0, 114, 178), 2.0));
  patel_->setName(ToQString(texts::kChartPatel));
  patel_->setPen(QPen(Qt::black, 1.5, Qt::DashLine));
  crossbar_->setName(ToQString(texts::kChartCrossbar));
  crossbar_->setPen(QPen(QColor(120, 120, 120), 1.5, Qt::DashLine));
  for (QLineSeries* series : {measured_, patel_, crossbar_}) chart->addSeries(series);
  cycles_->setTitleText(ToQString(texts::kChartCycleAxis));
  cycles_->setLabelFormat(QStringLiteral("%d"));
  // Ticks from 0 at whole steps, and throughput at tenths of two: a label
  // is always its tick's value, never a rounded one.
  cycles_->setTickType(QValueAxis::TicksDynamic);
  cycles_->setTickAnchor(0.0);
  chart->setTitle(ToQString(texts::kChartTitle));
  throughput_->setRange(0.0, 1.0);
  throughput_->setLabelFormat(QStringLiteral("%.1f"));
  throughput_->setTickType(QValueAxis::TicksDynamic);
  throughput_->setTickAnchor(0.0);
  throughput_->setTickInterval(0.2);
  chart->addAxis(cycles_, Qt::AlignBottom);
  chart->addAxis(throughput_, Qt::AlignLeft);
  for (QLineSeries* series : {measured_, patel_, crossbar_}) {
    series->attachAxis(cycles_);
    series->attachAxis(throughput_);
  }
  chart->legend()->setAlignment(Qt::AlignBottom);
  setRenderHint(QPainter::Antialiasing);
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(ToQString(texts::kChartName));
  titleFont_ = chart->titleFont();
  labelFont_ = cycles_->labelsFont();
  Refresh();
}

void ThroughputChart::SetTextScale(double scale) {
  const auto scaled = [scale](QFont font) {
    if (font.pointSizeF() > 0) {
      font.setPointSizeF(font.pointSizeF() * scale);
    } else {
      font.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * scale)));
    }
    return font;
  };
  chart()->setTitleFont(scaled(titleFont_));
  chart()->legend()->setFont(scaled(labelFont_));
  for (QValueAxis* axis : {cycles_, throughput_}) {
    axis->setLabelsFont(scaled(labelFont_));
    axis->setTitleFont(scaled(labelFont_));
  }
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
  const double last = std::max<double>(10.0, static_cast<double>(session_.Cycle()));
  // The step first: a range grown under the old step would lay out a tick
  // (and its label) for each of its cycles, a second's work at 100,000.
  cycles_->setTickInterval(WholeTickStep(last, 4));
  cycles_->setRange(0.0, last);
  // Tenths of two where the plot is tall enough for six labels, halves
  // where it is not (a label that does not fit is elided to "...").
  throughput_->setTickInterval(
      chart()->plotArea().height() >= 6 * 1.3 * fontMetrics().height() ? 0.2 : 0.5);
  // The fabric's own theory: one line or two, named for what they are.
  const std::vector<TheoryLine> theory = TheoryLines(session_.Settings());
  QLineSeries* const lines[] = {patel_, crossbar_};
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    lines[i]->setVisible(i < theory.size());
    if (i >= theory.size()) continue;
    const double value = theory[i].Value;
    lines[i]->setName(ToQString(theory[i].ChartName));
    lines[i]->replace(QList<QPointF>{{0.0, value}, {last, value}});
  }
}

}  // namespace banyan::lab
