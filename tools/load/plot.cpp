#include "tools/load/plot.h"

#include <QBuffer>

#include "core/files/whole_file.h"

#include <QApplication>
#include <QFile>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSvgGenerator>
#include <QTemporaryDir>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include <png.h>

#include "core/study/chart_model.h"

namespace banyan::loadtool {
namespace {

// Laid out in pixels, so that SVG and PNG texts come out the same size.
constexpr int kPanelWidth = 1100;
constexpr int kPanelHeight = 600;
constexpr int kTitleHeight = 56;
constexpr int kColumns = 2;
constexpr int kTitlePixels = 26;
constexpr int kPanelTitlePixels = 21;
constexpr int kAxisTitlePixels = 16;
constexpr int kLabelPixels = 15;
constexpr int kLegendPixels = 15;

// Okabe and Ito's palette, told apart with every kind of colour blindness,
// then Tol's wine and teal for a seventh and eighth configuration; the
// configurations also differ by marker shape.
constexpr std::array<QRgb, 8> kPalette = {0x0072B2, 0xD55E00, 0x009E73, 0xCC79A7,
                                          0xE69F00, 0x56B4E9, 0x882255, 0x44AA99};
constexpr QRgb kPatel = 0x000000;
constexpr QRgb kCrossbar = 0x777777;
constexpr std::array<Qt::PenStyle, 4> kTheoryDashes = {Qt::DashLine, Qt::DashDotLine,
                                                       Qt::DashDotDotLine, Qt::DotLine};
constexpr std::array<QScatterSeries::MarkerShape, 4> kShapes = {
    QScatterSeries::MarkerShapeCircle, QScatterSeries::MarkerShapeRectangle,
    QScatterSeries::MarkerShapeTriangle, QScatterSeries::MarkerShapeStar};

QColor Colour(int style) {
  return {kPalette[static_cast<std::size_t>(style) % kPalette.size()]};
}

QFont Font(int pixels, bool bold = false) {
  QFont font;
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

QAbstractAxis* XAxis(QChart* chart, const ChartPanel& panel) {
  auto* axis = new QValueAxis;
  axis->setTitleText(Text(panel.XTitle));
  axis->setRange(panel.XMin, panel.XMax);
  if (panel.WholeX) {
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(1);
    axis->setTickInterval(std::max(1.0, std::ceil((panel.XMax - panel.XMin) / 10)));
    axis->setLabelFormat(QStringLiteral("%d"));
  } else {
    axis->setTickCount(11);
    axis->setLabelFormat(QStringLiteral("%.1f"));
  }
  axis->setMinorTickCount(0);
  axis->setTitleFont(Font(kAxisTitlePixels));
  axis->setLabelsFont(Font(kLabelPixels));
  chart->addAxis(axis, Qt::AlignBottom);
  return axis;
}

QAbstractAxis* YAxis(QChart* chart, const ChartPanel& panel) {
  QAbstractAxis* result = nullptr;
  if (panel.LogY) {
    auto* axis = new QLogValueAxis;
    axis->setBase(10);
    axis->setRange(1, std::pow(10, std::ceil(std::log10(panel.YMax * 1.05))));
    axis->setMinorTickCount(8);
    axis->setLabelFormat(QStringLiteral("%g"));
    result = axis;
  } else {
    auto* axis = new QValueAxis;
    axis->setRange(0, panel.YMax <= 1 ? 1.0 : panel.YMax * 1.05);
    if (panel.YMax <= 1) {
      axis->setTickCount(11);
      axis->setLabelFormat(QStringLiteral("%.1f"));
    } else {
      axis->applyNiceNumbers();  // ticks at 1, 2 or 5 times a power of ten
      axis->setLabelFormat(QStringLiteral("%g"));
    }
    result = axis;
  }
  result->setTitleText(Text(panel.YTitle));
  result->setTitleFont(Font(kAxisTitlePixels));
  result->setLabelsFont(Font(kLabelPixels));
  chart->addAxis(result, Qt::AlignLeft);
  return result;
}

void Attach(QChart* chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
  chart->addSeries(series);
  series->attachAxis(x);
  series->attachAxis(y);
}

QPen LinePen(const ChartSeries& series) {
  switch (series.Kind) {
    case LineKind::Measured:
      return {Colour(series.Style), 3, Qt::SolidLine};
    case LineKind::Percentile:
      return {Colour(series.Style), 2.5, Qt::DashLine};
    case LineKind::Secondary:
      return {Colour(series.Style), 2.5, Qt::DashDotLine};
    case LineKind::Theory:
      break;
  }
  const bool patel = series.Style >= 0;
  const auto pattern = static_cast<std::size_t>(patel ? series.Style : -1 - series.Style);
  return {QColor(patel ? kPatel : kCrossbar), 2,
          kTheoryDashes[(pattern + (patel ? 0 : 3)) % kTheoryDashes.size()]};
}

// A measured series' markers: filled for measured figures, open for
// percentiles, in the shape of its configuration.
QScatterSeries* Markers(const ChartSeries& series) {
  auto* markers = new QScatterSeries;
  markers->setMarkerShape(kShapes[static_cast<std::size_t>(series.Style) % kShapes.size()]);
  markers->setMarkerSize(series.Kind == LineKind::Measured ? 10 : 9);
  const QColor colour = Colour(series.Style);
  markers->setPen(QPen(colour, 2));
  markers->setBrush(series.Kind == LineKind::Measured ? QBrush(colour) : QBrush(Qt::white));
  for (const ChartPoint& p : series.Points) markers->append(p.X, p.Y);
  return markers;
}

struct DrawnPanel {
  QChart* Chart = nullptr;
  std::vector<std::pair<const ChartSeries*, QAbstractSeries*>> Intervals;
};

DrawnPanel Panel(const ChartPanel& panel) {
  DrawnPanel drawn;
  auto* chart = new QChart;
  drawn.Chart = chart;
  chart->setTitle(Text(panel.Title));
  chart->setTitleFont(Font(kPanelTitlePixels, true));
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setBackgroundRoundness(0);
  chart->legend()->setAlignment(Qt::AlignRight);
  chart->legend()->setFont(Font(kLegendPixels));
  chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
  QAbstractAxis* x = XAxis(chart, panel);
  QAbstractAxis* y = YAxis(chart, panel);
  // Theory last, so that a measurement lying on it leaves it visible.
  for (const bool theory : {false, true}) {
    for (const ChartSeries& series : panel.Series) {
      if ((series.Kind == LineKind::Theory) != theory) continue;
      auto* line = new QLineSeries;
      line->setName(Text(series.Name));
      line->setPen(LinePen(series));
      for (const ChartPoint& p : series.Points) line->append(p.X, p.Y);
      Attach(chart, line, x, y);
      if (theory) continue;
      // The legend shows a measurement by its marker, whose shape, colour
      // and filling tell the series apart better than a short line.
      QScatterSeries* markers = Markers(series);
      markers->setName(line->name());
      Attach(chart, markers, x, y);
      chart->legend()->markers(line).front()->setVisible(false);
      drawn.Intervals.emplace_back(&series, line);
    }
  }
  return drawn;
}

// Each interval as a vertical bar with caps, placed once the chart is laid
// out.
void DrawIntervals(const DrawnPanel& panel) {
  for (const auto& [series, line] : panel.Intervals) {
    QPainterPath path;
    for (const ChartPoint& p : series->Points) {
      if (std::isnan(p.Low)) continue;
      const QPointF low = panel.Chart->mapToPosition(QPointF(p.X, std::max(p.Low, 1e-9)), line);
      const QPointF high = panel.Chart->mapToPosition(QPointF(p.X, p.High), line);
      constexpr double kCap = 5;
      path.moveTo(low);
      path.lineTo(high);
      path.moveTo(low - QPointF(kCap, 0));
      path.lineTo(low + QPointF(kCap, 0));
      path.moveTo(high - QPointF(kCap, 0));
      path.lineTo(high + QPointF(kCap, 0));
    }
    auto* bars = new QGraphicsPathItem(path, panel.Chart);
    bars->setPen(QPen(Colour(series->Style).darker(130), 1.5));
    bars->setZValue(10);
  }
}

void AppendPng(png_structp png, png_bytep data, png_size_t length) {
  static_cast<QByteArray*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

// A chart is mostly flat colour: unfiltered at zlib's fastest level it packs
// a little larger than at the defaults, four times faster, and the encoding
// was most of the cost of a chart. libpng reports errors by longjmp, so
// nothing with a destructor lives between setjmp and the end of the writing
// but `out`, which is only appended to.
bool EncodeFastPng(const QImage& rgb, QByteArray& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendPng, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(rgb.width()),
               static_cast<png_uint_32>(rgb.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < rgb.height(); ++y) png_write_row(png, rgb.constScanLine(y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The scene drawn whole into memory, as an SVG document or a PNG.
bool Render(QGraphicsScene& scene, QByteArray& bytes, bool svg, QString& error) {
  const QRectF area = scene.sceneRect();
  if (svg) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(area.size().toSize());
    generator.setViewBox(area);
    // The scene is laid out at the screen's resolution: the same here, or
    // every text shrinks by the ratio of the two.
    generator.setResolution(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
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
  painter.setRenderHint(QPainter::TextAntialiasing);
  scene.render(&painter, QRectF(QPointF(0, 0), area.size() * 2), area);
  painter.end();
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  if (!EncodeFastPng(rgb, bytes)) {
    error = QStringLiteral("could not encode the picture as PNG");
    return false;
  }
  return true;
}

}  // namespace

bool WritePlot(const std::string& path, const std::vector<StudyResults>& studies, Language language,
               std::string& error) {
  return WritePage(
      path, [&] { return BuildCharts(studies, language); }, error);
}

bool WritePage(const std::string& path, const std::function<ChartPage()>& build,
               std::string& error) {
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

  const ChartPage page = build();
  QGraphicsScene scene;
  scene.setBackgroundBrush(Qt::white);
  auto* title = scene.addSimpleText(Text(page.Title), Font(kTitlePixels, true));
  const int columns = std::min(kColumns, std::max(1, static_cast<int>(page.Panels.size())));
  const int rows = (static_cast<int>(page.Panels.size()) + columns - 1) / columns;
  const QRectF area(0, 0, columns * kPanelWidth, kTitleHeight + rows * kPanelHeight);
  // A title wider than the page (a long configuration) is set smaller, so
  // that none of it is cut.
  if (const double wide = title->boundingRect().width(); wide > area.width() - 20) {
    title->setFont(
        Font(std::max(12, static_cast<int>(kTitlePixels * (area.width() - 20) / wide)), true));
  }
  title->setPos((area.width() - title->boundingRect().width()) / 2,
                (kTitleHeight - title->boundingRect().height()) / 2);
  std::vector<DrawnPanel> panels;
  for (std::size_t i = 0; i < page.Panels.size(); ++i) {
    DrawnPanel drawn = Panel(page.Panels[i]);
    scene.addItem(drawn.Chart);
    const auto column = static_cast<int>(i) % columns;
    const auto row = static_cast<int>(i) / columns;
    drawn.Chart->setGeometry(
        QRectF(column * kPanelWidth, kTitleHeight + row * kPanelHeight, kPanelWidth, kPanelHeight));
    panels.push_back(drawn);
  }
  scene.setSceneRect(area);
  // Lays the charts out, so that their plot areas are known.
  QCoreApplication::processEvents();
  for (const DrawnPanel& drawn : panels) DrawIntervals(drawn);

  const bool svg = path.size() >= 4 && path.compare(path.size() - 4, 4, ".svg") == 0;
  QByteArray bytes;
  QString reason;
  if (!Render(scene, bytes, svg, reason) || bytes.isEmpty()) {
    error = "cannot write " + path + (reason.isEmpty() ? "" : ": " + reason.toStdString());
    return false;
  }
  return files::WriteWhole(
      path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), error);
}

}  // namespace banyan::loadtool
