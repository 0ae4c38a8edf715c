#include "tools/load/plot.h"

#include <QApplication>
#include <QFile>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <QTemporaryDir>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <cmath>
#include <cstdio>
#include <optional>

#include "tools/load/report.h"

namespace banyan::loadtool {
namespace {

constexpr int kChartWidth = 800;
constexpr int kChartHeight = 600;
constexpr int kCurvePoints = 100;

QString PortsText(int stages) {
  const QString ports = QString::number(1ULL << stages);
  return ports + QStringLiteral("×") + ports;
}

QValueAxis* Axis(QChart* chart, const QString& title, Qt::Alignment side, double max) {
  auto* axis = new QValueAxis;
  axis->setTitleText(title);
  axis->setRange(0, max);
  axis->setTickCount(6);
  axis->setMinorTickCount(1);
  axis->setLabelFormat(QStringLiteral("%.2g"));
  chart->addAxis(axis, side);
  return axis;
}

void Attach(QChart* chart, QAbstractSeries* series, QValueAxis* x, QValueAxis* y) {
  chart->addSeries(series);
  series->attachAxis(x);
  series->attachAxis(y);
}

QLineSeries* Curve(const QString& name, const QColor& colour, Qt::PenStyle style,
                   double (*figure)(int, double), int stages) {
  auto* series = new QLineSeries;
  series->setName(name);
  series->setPen(QPen(colour, 2, style));
  for (int i = 0; i <= kCurvePoints; ++i) {
    const double p = static_cast<double>(i) / kCurvePoints;
    series->append(p, figure(stages, p));
  }
  return series;
}

QChart* NewChart(const QString& title) {
  auto* chart = new QChart;
  chart->setTitle(title);
  QFont font = chart->titleFont();
  font.setPointSizeF(font.pointSizeF() * 1.3);
  font.setBold(true);
  chart->setTitleFont(font);
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->legend()->setAlignment(Qt::AlignBottom);
  chart->setBackgroundRoundness(0);
  return chart;
}

QChart* ThroughputChart(const load::StudySettings& settings,
                        const std::vector<load::LoadPointResult>& results) {
  QChart* chart =
      NewChart(QStringLiteral("Пропускная способность баньян-сети ") + PortsText(settings.Stages));
  QValueAxis* x = Axis(chart, QStringLiteral("Предлагаемая нагрузка, пакетов на вход за цикл"),
                       Qt::AlignBottom, 1);
  QValueAxis* y = Axis(chart, QStringLiteral("Пропускная способность, пакетов на выход за цикл"),
                       Qt::AlignLeft, 1);
  if (settings.Pattern.Kind == load::TrafficKind::Uniform) {
    Attach(chart,
           Curve(QStringLiteral("кроссбар ") + PortsText(settings.Stages) +
                     QStringLiteral(" без буфера, теория"),
                 QColor(128, 128, 128), Qt::DashLine, load::CrossbarThroughput, settings.Stages),
           x, y);
    Attach(chart,
           Curve(QStringLiteral("баньян без буфера, теория Пателя"), QColor(200, 0, 0),
                 Qt::DashDotLine, load::PatelThroughput, settings.Stages),
           x, y);
  }
  auto* measured = new QLineSeries;
  measured->setName(settings.Buffer == load::Buffering::Single
                        ? QStringLiteral("модель: буфер на один пакет")
                        : QStringLiteral("модель: без буфера"));
  measured->setPen(QPen(QColor(0, 128, 0), 3));
  measured->setPointsVisible(true);
  for (const load::LoadPointResult& r : results) measured->append(r.OfferedLoad, r.Throughput);
  Attach(chart, measured, x, y);
  return chart;
}

QChart* DelayChart(const load::StudySettings& settings,
                   const std::vector<load::LoadPointResult>& results) {
  QChart* chart = NewChart(QStringLiteral("Задержка пакета от поступления до считывания"));
  double maxThroughput = 0.1;
  double maxDelay = settings.Stages + 2.0;
  for (const load::LoadPointResult& r : results) {
    if (!std::isnan(r.DelayMean)) maxThroughput = std::max(maxThroughput, r.Throughput);
    if (!std::isnan(r.DelayP99)) maxDelay = std::max(maxDelay, r.DelayP99);
  }
  const double tenths = std::ceil(maxThroughput * 10.0);
  QValueAxis* x = Axis(chart, QStringLiteral("Пропускная способность, пакетов на выход за цикл"),
                       Qt::AlignBottom, tenths / 10.0);
  x->setTickCount(static_cast<int>(tenths) + 1);  // a tick every 0.1
  QValueAxis* y =
      Axis(chart, QStringLiteral("Задержка, циклов"), Qt::AlignLeft, std::ceil(maxDelay * 1.1));
  auto* mean = new QLineSeries;
  mean->setName(QStringLiteral("средняя"));
  mean->setPen(QPen(QColor(0, 0, 255), 3));
  mean->setPointsVisible(true);
  auto* p99 = new QLineSeries;
  p99->setName(QStringLiteral("99-й процентиль"));
  p99->setPen(QPen(QColor(0, 0, 255), 2, Qt::DashLine));
  p99->setPointsVisible(true);
  for (const load::LoadPointResult& r : results) {
    if (std::isnan(r.DelayMean)) continue;
    mean->append(r.Throughput, r.DelayMean);
    p99->append(r.Throughput, r.DelayP99);
  }
  Attach(chart, mean, x, y);
  Attach(chart, p99, x, y);
  return chart;
}

bool Render(QGraphicsScene& scene, const QString& file, bool svg) {
  const QRectF area(0, 0, 2 * kChartWidth, kChartHeight);
  if (svg) {
    QSvgGenerator generator;
    generator.setFileName(file);
    generator.setSize(area.size().toSize());
    generator.setViewBox(area);
    generator.setTitle(QStringLiteral("banyan-load"));
    QPainter painter;
    if (!painter.begin(&generator)) return false;
    scene.render(&painter, area, area);
    return painter.end();
  }
  // Twice the pixels, for slides and projectors.
  QImage image(area.size().toSize() * 2, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  scene.render(&painter, QRectF(QPointF(0, 0), area.size() * 2), area);
  painter.end();
  return image.save(file, "PNG");
}

}  // namespace

bool WritePlot(const std::string& path, const load::StudySettings& settings,
               const std::vector<load::LoadPointResult>& results, std::string& error) {
  // A file needs no display: the charts are drawn offscreen, and Qt's
  // runtime folder, when the session has none, is made and removed here
  // rather than left in /tmp.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const QTemporaryDir runtime;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid()) {
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  }
  int argc = 1;
  char name[] = "banyan-load";
  char* argv[] = {name, nullptr};
  std::optional<QApplication> application;
  if (QCoreApplication::instance() == nullptr) application.emplace(argc, argv);

  QGraphicsScene scene;
  QChart* throughput = ThroughputChart(settings, results);
  QChart* delay = DelayChart(settings, results);
  scene.addItem(throughput);
  scene.addItem(delay);
  throughput->setGeometry(QRectF(0, 0, kChartWidth, kChartHeight));
  delay->setGeometry(QRectF(kChartWidth, 0, kChartWidth, kChartHeight));
  scene.setSceneRect(0, 0, 2 * kChartWidth, kChartHeight);
  scene.setBackgroundBrush(Qt::white);

  const std::string temporary = TemporaryBeside(path);
  const bool svg = path.size() >= 4 && path.compare(path.size() - 4, 4, ".svg") == 0;
  if (!Render(scene, QString::fromStdString(temporary), svg) ||
      !QFile::exists(QString::fromStdString(temporary)) ||
      std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace banyan::loadtool
