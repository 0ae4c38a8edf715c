/*
 * Runs the lab's window around one simulated network held in session_. The settings controls are
 * read as a whole into a LabSettings and handed to session_; opening a scenario first fills the
 * controls in silence and then reads them back the same way. Cycles advance by a step by hand, by
 * a timer tick that turns elapsed time into cycles, or by the replay of a scenario, and the
 * figures, charts and network view are refreshed afterwards. A changed, reset or newly filled
 * network clears the log and decides afresh whether events are recorded. The constructor builds
 * the widgets before it connects the settings, whose handler needs the log and the views.
 */
#include "lab/lab_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "lab/cycle_log.h"
#include "lab/help_dialog.h"
#include "lab/histogram_view.h"
#include "lab/lab_figures.h"
#include "lab/lab_options.h"
#include "lab/lab_texts.h"
#include "lab/lectures.h"
#include "lab/network_picture.h"
#include "lab/network_view.h"
#include "lab/picture_file.h"
#include "lab/speed_slider.h"
#include "lab/throughput_chart.h"
#include "ui/push_button.h"
#include "ui/qt_text.h"

namespace banyan::lab {
namespace {

using ui::ToQString;

// A column as wide as its content, and never more than a third of the
// screen, where the picture needs the rest.
void FitColumn(QScrollArea* area) {
  // The scroll bar's width is added so that a vertical bar, when it appears, takes no room from
  // the content.
  int width = area->widget()->minimumSizeHint().width() +
              area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (const QScreen* screen = area->screen()) {
    // The cap has a floor of 300 pixels: a screen 1920 wide allows 640, while one 800 wide would
    // allow 266 and gets 300.
    width = std::min(width, std::max(300, screen->availableSize().width() / 3));
  }
  area->setMinimumWidth(width);
}

// A column that scrolls when the screen is too low for it, so that nothing
// is ever out of reach on a small screen; it takes no focus of its own.
QScrollArea* ScrollingColumn(QVBoxLayout* column, QWidget* parent) {
  // Created without a parent because setWidget() hands it to the scroll area. The layout has to be
  // on it before that call, and the column has to be filled already, since FitColumn measures it
  // at the end.
  auto* content = new QWidget;
  content->setLayout(column);
  column->setContentsMargins(0, 0, 0, 0);
  auto* area = new QScrollArea(parent);
  area->setWidget(content);
  // Lets the content grow with the area; without it the widget would keep its own size and the
  // stretching log and charts would not fill the column.
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->setFocusPolicy(Qt::NoFocus);
  FitColumn(area);
  return area;
}

// A picture is a PNG unless its name asks for an SVG.
QString PicturePath(const QString& path) {
  // Any other ending is kept and extended: "net.jpg" becomes "net.jpg.png", while "NET.SVG" stays
  // as it is.
  return path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) ||
                 path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)
             ? path
             : path + QStringLiteral(".png");
}

// Takes a std::string, read as UTF-8, beside the overload brought in from ui.
QString ToQString(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

// session_ starts from a default LabSettings and nothing here copies the controls' starting values
// into it, so the values set in MakeSettings have to agree with those defaults. The left column is
// made before the right one because the speed control in MakeControls may already write to the
// log.
LabWindow::LabWindow(QWidget* parent) : QWidget(parent), session_(LabSettings{}) {
  setObjectName(QStringLiteral("LabWindow"));
  // Kept as the base for Zoom, which scales from this font and not from the current one.
  designedFont_ = font();
  setWindowTitle(ToQString(texts::kTitle));
  view_ = new NetworkView(session_, this);
  view_->setObjectName(QStringLiteral("NetworkView"));
  view_->setAccessibleName(ToQString(texts::kViewName));
  view_->setAccessibleDescription(ToQString(texts::kViewDescription));

  auto* left = new QVBoxLayout;
  left->addWidget(MakeSettings());
  left->addWidget(MakeFilling());
  auto* logLabel = new QLabel(ToQString(texts::kLogLabel), this);
  log_ = new QPlainTextEdit(this);
  log_->setObjectName(QStringLiteral("Log"));
  log_->setReadOnly(true);
  // Once 2000 lines are reached the oldest are dropped, which bounds the memory of a long run; a
  // saved log holds only what is left.
  log_->setMaximumBlockCount(2000);
  // Without this, Tab would not leave the text for the next control.
  log_->setTabChangesFocus(true);
  log_->setAccessibleName(ToQString(texts::kLogName));
  log_->setAccessibleDescription(ToQString(texts::kLogDescription));
  logLabel->setBuddy(log_);
  left->addWidget(logLabel);
  left->addWidget(log_, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(MakeFigures());
  right->addWidget(MakeControls());
  // Like the network view, the charts are given session_ once, here; later they are only told to
  // refresh.
  chart_ = new ThroughputChart(session_, this);
  chart_->setObjectName(QStringLiteral("Chart"));
  // Tall enough for its ticks to be read: on a low screen the column scrolls.
  chart_->setMinimumHeight(200);
  histogram_ = new HistogramView(session_, this);
  histogram_->setObjectName(QStringLiteral("Histogram"));
  auto* charts = new QTabWidget(this);
  charts->setObjectName(QStringLiteral("Charts"));
  charts->addTab(chart_, ToQString(texts::kChartTab));
  charts->addTab(histogram_, ToQString(texts::kHistogramTab));
  right->addWidget(charts, 1);
  auto* layout = new QHBoxLayout(this);
  layout->setMenuBar(MakeMenus());
  // Wrapped only now that both columns are full, because their width is measured at this moment.
  layout->addWidget(ScrollingColumn(left, this));
  layout->addWidget(view_, 1);
  layout->addWidget(ScrollingColumn(right, this));
  // A control that takes the focus in a column too low for the screen is
  // scrolled into sight.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* /*old*/, QWidget* now) {
    // The new focus is null when the focus leaves the program, and then there is nothing to scroll
    // to.
    if (now == nullptr) return;
    // The two columns are direct children of the window; scroll areas nested deeper are left
    // alone.
    for (QScrollArea* area : findChildren<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (area->widget()->isAncestorOf(now)) area->ensureWidgetVisible(now);
    }
  });

  // Holds only until RunOrPause sets an interval from the screen's refresh rate, which it does
  // before each start.
  timer_.setInterval(16);
  connect(&timer_, &QTimer::timeout, this, &LabWindow::Tick);
  // Connected after all controls have their first values, so that setting those does not call
  // SettingsChanged on a half-built window.
  ConnectSettings();
  // The designed size, or the screen's where it is smaller.
  QSize size(1280, 720);
  if (const QScreen* screen = this->screen()) size = size.boundedTo(screen->availableSize());
  resize(size);
  stages_->setFocus();
  // These two come last: LogState needs the log and the speed slider, ShowFigures the label and
  // both charts.
  LogState();
  ShowFigures();
}

QMenuBar* LabWindow::MakeMenus() {
  auto* bar = new QMenuBar(this);
  QMenu* file = bar->addMenu(ToQString(texts::kMenuFile));
  // Gives each item its key and its slot. An empty QKeySequence leaves the item without a key, and
  // the window context keeps the keys from acting while another window is active.
  const auto add = [this](QMenu* menu, std::string_view text, const QKeySequence& keys, auto slot) {
    QAction* action = menu->addAction(ToQString(text));
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  add(file, texts::kOpenScenario, QKeySequence::Open, [this] {
    const QString path =
        QFileDialog::getOpenFileName(this, QString(), QString(), ToQString(texts::kScenarioFiles));
    if (path.isEmpty()) return;
    QString error;
    if (!OpenScenarioFile(path, error)) {
      Say(ToQString(Fill(texts::kNotOpened, {path.toStdString(), error.toStdString()})));
    }
  });
  add(file, texts::kSaveScenario, QKeySequence::Save, [this] {
    // The menu items for saving differ only in the suggested name, the filter and the member that
    // writes the file; SaveAs does the asking and the reporting.
    SaveAs(QStringLiteral("scenario.txt"), ToQString(texts::kScenarioFiles),
           &LabWindow::SaveScenario);
  });
  file->addSeparator();
  add(file, texts::kSavePicture, QKeySequence(), [this] {
    SaveAs(QStringLiteral("network.png"), ToQString(texts::kPictureFiles), &LabWindow::SavePicture);
  });
  add(file, texts::kSaveChart, QKeySequence(), [this] {
    SaveAs(QStringLiteral("throughput.png"), ToQString(texts::kPictureFiles),
           &LabWindow::SaveChart);
  });
  add(file, texts::kSaveFigures, QKeySequence(), [this] {
    SaveAs(QStringLiteral("figures.csv"), ToQString(texts::kTableFiles), &LabWindow::SaveFigures);
  });
  add(file, texts::kSaveHistory, QKeySequence(), [this] {
    SaveAs(QStringLiteral("throughput.csv"), ToQString(texts::kTableFiles),
           &LabWindow::SaveHistory);
  });
  add(file, texts::kSaveLog, QKeySequence(), [this] {
    SaveAs(QStringLiteral("log.txt"), ToQString(texts::kTextFiles), &LabWindow::SaveLog);
  });
  file->addSeparator();
  QAction* quit = add(file, texts::kQuit, QKeySequence::Quit, [this] { close(); });
  // Replaces the window context set by add, so the quit key does not depend on this window being
  // the active one. The slot closes this window and does not end the program directly.
  quit->setShortcutContext(Qt::ApplicationShortcut);
  QMenu* lectures = bar->addMenu(ToQString(texts::kMenuLectures));
  for (std::size_t i = 0; i < std::size(kLectures); ++i) {
    // Numbered, the number its key.
    const QString title =
        QStringLiteral("&%1 ").arg(i + 1) + ToQString(kLectures[i].Title).replace('&', "&&");
    // The index is captured by value, as the loop variable is gone when the item is chosen.
    connect(lectures->addAction(title), &QAction::triggered, this, [this, i] { OpenLecture(i); });
  }
  QMenu* view = bar->addMenu(ToQString(texts::kMenuView));
  QAction* digits = view->addAction(ToQString(texts::kColourByDigit));
  digits->setCheckable(true);
  connect(digits, &QAction::toggled, this, [this](bool on) {
    view_->SetColouring(on ? Colouring::NextDigit : Colouring::Destination);
  });
  view->addSeparator();
  // Steps of a quarter from the current factor; Zoom does the limiting, so from 1.0 six steps
  // reach the top of 2.5 and further ones change nothing.
  add(view, texts::kZoomIn, QKeySequence::ZoomIn, [this] { Zoom(zoom_ + 0.25); });
  add(view, texts::kZoomOut, QKeySequence::ZoomOut, [this] { Zoom(zoom_ - 0.25); });
  add(view, texts::kZoomReset, QKeySequence(Qt::CTRL | Qt::Key_0), [this] { Zoom(1); });
  QMenu* help = bar->addMenu(ToQString(texts::kMenuHelp));
  add(help, texts::kHelpItem, QKeySequence::HelpContents, [this] {
    HelpDialog dialog(this);
    // exec() runs its own event loop until the dialog closes. The timer still fires in it, so a
    // running network goes on behind the help.
    dialog.exec();
  });
  return bar;
}

// Scales from the designed font each time, so that repeated zooming gathers no rounding and a
// factor of 1 gives back exactly the first size.
void LabWindow::Zoom(double factor) {
  zoom_ = std::clamp(factor, 1.0, 2.5);
  QFont font = designedFont_;
  // A font sized in pixels reports a point size of -1 and is scaled by its pixels instead: 13
  // pixels at 1.25 give 16.25, rounded to 16. A 10 point font at 1.5 becomes 15 points.
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(designedFont_.pointSizeF() * zoom_);
  } else {
    font.setPixelSize(static_cast<int>(std::lround(designedFont_.pixelSize() * zoom_)));
  }
  // Has to precede the fitting of the columns, whose minimum widths follow from the new font.
  setFont(font);
  // The columns widen with their text, as far as the screen lets them.
  for (QScrollArea* area : findChildren<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly)) {
    FitColumn(area);
  }
  view_->SetTextScale(zoom_);
  chart_->SetTextScale(zoom_);
}

// Asks for a path, lets the given member write the file and reports the outcome in the message
// line. The member returns false and fills in the error when it fails.
void LabWindow::SaveAs(const QString& suggested, const QString& filter,
                       bool (LabWindow::*save)(const QString&, QString&) const) {
  QString path = QFileDialog::getSaveFileName(this, QString(), suggested, filter);
  // A cancelled dialog gives an empty path; the last message then stays.
  if (path.isEmpty()) return;
  QString error;
  if ((this->*save)(path, error)) {
    Say(ToQString(Fill(texts::kSaved, {path.toStdString()})));
  } else {
    Say(ToQString(Fill(texts::kNotSaved, {path.toStdString(), error.toStdString()})));
  }
}

bool LabWindow::SaveChart(const QString& path, QString& error) const {
  // The chart as it is laid out, which it is when it was ever shown.
  const QSize size = chart_->width() > 100 ? chart_->size() : QSize(800, 500);
  return WritePaintingFile(size, PicturePath(path), error, [this, size](QPainter& painter) {
    chart_->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), chart_->viewport()->rect());
  });
}

bool LabWindow::SaveScenario(const QString& path, QString& error) const {
  return WriteTextFile(path, WriteScenario(ScenarioOf(session_)) + "\n", error);
}

bool LabWindow::SaveFigures(const QString& path, QString& error) const {
  return WriteTextFile(path, FiguresCsv(session_), error);
}

bool LabWindow::SaveHistory(const QString& path, QString& error) const {
  return WriteTextFile(path, HistoryCsv(session_), error);
}

// Writes what the log widget still holds, which may be less than the whole run because of its line
// limit.
bool LabWindow::SaveLog(const QString& path, QString& error) const {
  return WriteTextFile(path, log_->toPlainText().toStdString() + "\n", error);
}

// Reads, parses and checks the kind of scenario before it touches anything, so on a false return
// the network and the controls are as they were.
bool LabWindow::OpenScenarioFile(const QString& path, QString& error) {
  std::string why;
  const std::optional<std::string> text = ReadScenarioFile(path.toStdString(), why);
  if (!text) {
    error = ToQString(texts::kFileUnreadable);
    return false;
  }
  const ParsedScenario parsed = ParseScenario(*text);
  // Null both when the text did not parse and when it describes another kind of scenario; the next
  // test tells the two apart by parsed.Value. The pointer reaches into parsed, which has to
  // outlive its use.
  const auto* lab = parsed.Value ? std::get_if<LabScenario>(&*parsed.Value) : nullptr;
  if (lab == nullptr) {
    error = parsed.Value ? ToQString(texts::kNotLabScenario) : ToQString(parsed.Problem);
    return false;
  }
  Open(*lab);
  // A scenario with a placed permutation has already had its verdict shown by Open, and a second
  // message would overwrite it.
  if (!lab->Placed) Say(ToQString(Fill(texts::kOpened, {path.toStdString()})));
  return true;
}

// The index must lie within kLectures, as it does from the menu's loop, and the lecture must hold
// a LabScenario, or std::get throws. As with a file, the title is shown only when Open left no
// verdict of its own.
void LabWindow::OpenLecture(std::size_t index) {
  const ParsedScenario parsed = ParseScenario(kLectures[index].Scenario);
  if (!parsed.Value) return;  // every lecture opens: a test holds them to it
  Open(std::get<LabScenario>(*parsed.Value));
  if (!std::get<LabScenario>(*parsed.Value).Placed) Say(ToQString(kLectures[index].Title));
}

QWidget* LabWindow::MakeSettings() {
  auto* box = new QGroupBox(ToQString(texts::kNetworkBox), this);
  auto* form = new QFormLayout(box);
  fabric_ = new QComboBox(box);
  fabric_->setObjectName(QStringLiteral("Fabric"));
  // In the order of load::FabricKind.
  fabric_->addItems({ToQString(texts::kFabricBanyan), ToQString(texts::kFabricCrossbar),
                     ToQString(texts::kFabricCrossbarInput),
                     ToQString(texts::kFabricCrossbarOutput), ToQString(texts::kFabricBatcher)});
  fabric_->setAccessibleName(ToQString(texts::kFabricName));
  form->addRow(ToQString(texts::kFabricLabel), fabric_);
  radix_ = new QComboBox(box);
  radix_->setObjectName(QStringLiteral("Radix"));
  for (const int k : {2, 4, 8})
    radix_->addItem(ToQString(Fill(texts::kRadixItem, {std::to_string(k)})), k);
  radix_->setAccessibleName(ToQString(texts::kRadixName));
  form->addRow(ToQString(texts::kRadixLabel), radix_);
  wiring_ = new QComboBox(box);
  wiring_->setObjectName(QStringLiteral("Wiring"));
  // In the order of load::Wiring.
  wiring_->addItems({ToQString(texts::kWiringBanyan), ToQString(texts::kWiringOmega),
                     ToQString(texts::kWiringBaseline), ToQString(texts::kWiringButterfly)});
  wiring_->setAccessibleName(ToQString(texts::kWiringName));
  form->addRow(ToQString(texts::kWiringLabel), wiring_);
  stages_ = new QSpinBox(box);
  stages_->setObjectName(QStringLiteral("Stages"));
  stages_->setRange(kMinStages, kMaxStages);
  // Set before the hot output's range below, which is worked out from it: three stages of radix 2
  // give outputs 0 to 7.
  stages_->setValue(3);
  stages_->setAccessibleName(ToQString(texts::kStagesName));
  stages_->setAccessibleDescription(ToQString(texts::kStagesDescription));
  form->addRow(ToQString(texts::kStagesLabel), stages_);
  buffer_ = new QComboBox(box);
  buffer_->setObjectName(QStringLiteral("Buffer"));
  // The first item added becomes the current one, so the window starts with a depth of 1. The
  // depths are stored as item data because their order in the list is not numerical.
  buffer_->addItem(ToQString(texts::kBufferSingle), 1);
  buffer_->addItem(ToQString(texts::kBufferNone), 0);
  for (const int depth : {2, 4, 8, 16, 64}) AddBufferDepth(depth);
  buffer_->setAccessibleName(ToQString(texts::kBufferName));
  form->addRow(ToQString(texts::kBufferLabel), buffer_);
  priority_ = new QComboBox(box);
  priority_->setObjectName(QStringLiteral("Priority"));
  // The position counts here: index 1 is read as random and anything else as alternate.
  priority_->addItems({ToQString(texts::kPriorityAlternate), ToQString(texts::kPriorityRandom)});
  priority_->setAccessibleName(ToQString(texts::kPriorityName));
  form->addRow(ToQString(texts::kPriorityLabel), priority_);
  load_ = new QDoubleSpinBox(box);
  load_->setObjectName(QStringLiteral("Load"));
  load_->setRange(0.0, 1.0);
  load_->setSingleStep(0.05);
  // The field rounds to two decimals, and the session is given the rounded value: a scenario's
  // load of 0.333 runs as 0.33.
  load_->setDecimals(2);
  load_->setValue(0.5);
  load_->setAccessibleName(ToQString(texts::kLoadName));
  load_->setAccessibleDescription(ToQString(texts::kLoadDescription));
  form->addRow(ToQString(texts::kLoadLabel), load_);
  pattern_ = new QComboBox(box);
  pattern_->setObjectName(QStringLiteral("Pattern"));
  // The position is cast to load::TrafficKind, and MatchHotSpotControls takes index 2 for the hot
  // spot, so a new item must not shift these.
  pattern_->addItems({ToQString(texts::kPatternUniform), ToQString(texts::kPatternPermutation),
                      ToQString(texts::kPatternHotspot)});
  pattern_->setAccessibleName(ToQString(texts::kPatternName));
  form->addRow(ToQString(texts::kPatternLabel), pattern_);
  hotFraction_ = new QDoubleSpinBox(box);
  hotFraction_->setObjectName(QStringLiteral("HotFraction"));
  hotFraction_->setRange(0.0, 1.0);
  hotFraction_->setSingleStep(0.05);
  hotFraction_->setValue(0.1);
  hotFraction_->setAccessibleName(ToQString(texts::kHotFractionName));
  hotFraction_->setEnabled(false);  // only the hot-spot traffic has one
  form->addRow(ToQString(texts::kHotFractionLabel), hotFraction_);
  hotOutput_ = new QSpinBox(box);
  hotOutput_->setObjectName(QStringLiteral("HotOutput"));
  // Only a starting range for radix 2; MatchHotSpotControls and Open set it again from the real
  // number of ports.
  hotOutput_->setRange(0, (1 << stages_->value()) - 1);
  hotOutput_->setAccessibleName(ToQString(texts::kHotOutputName));
  hotOutput_->setEnabled(false);
  form->addRow(ToQString(texts::kHotOutputLabel), hotOutput_);
  seed_ = new QSpinBox(box);
  seed_->setObjectName(QStringLiteral("Seed"));
  seed_->setRange(0, 1'000'000'000);
  seed_->setValue(1);
  seed_->setAccessibleName(ToQString(texts::kSeedName));
  form->addRow(ToQString(texts::kSeedLabel), seed_);
  return box;
}

QWidget* LabWindow::MakeFilling() {
  auto* box = new QGroupBox(ToQString(texts::kPermutationBox), this);
  auto* column = new QVBoxLayout(box);
  permutations_ = new QComboBox(box);
  permutations_->setObjectName(QStringLiteral("Permutations"));
  permutations_->addItems({ToQString(texts::kIdentity), ToQString(texts::kBitReversal),
                           ToQString(texts::kPerfectShuffle),
                           ToQString(texts::kRandomPermutation)});
  permutations_->setAccessibleName(ToQString(texts::kPermutationsName));
  auto* placeChosen = new ui::PushButton(ToQString(texts::kPlaceChosen), box);
  placeChosen->setObjectName(QStringLiteral("PlaceChosen"));
  placeChosen->setAccessibleDescription(ToQString(texts::kPlaceChosenDescription));
  typed_ = new QLineEdit(box);
  typed_->setObjectName(QStringLiteral("Typed"));
  // An example for eight ports, the size the window starts with: each number from 0 to 7 stands in
  // it once.
  typed_->setPlaceholderText(QStringLiteral("3 7 0 1 2 4 5 6"));
  typed_->setAccessibleName(ToQString(texts::kTypedName));
  typed_->setAccessibleDescription(ToQString(texts::kTypedDescription));
  auto* placeTyped = new ui::PushButton(ToQString(texts::kPlaceTyped), box);
  placeTyped->setObjectName(QStringLiteral("PlaceTyped"));
  auto* chosenRow = new QHBoxLayout;
  auto* chosenLabel = new QLabel(ToQString(texts::kPermutationsLabel), box);
  chosenLabel->setBuddy(permutations_);
  chosenRow->addWidget(chosenLabel);
  chosenRow->addWidget(permutations_, 1);
  chosenRow->addWidget(placeChosen);
  column->addLayout(chosenRow);
  auto* typedLabel = new QLabel(ToQString(texts::kTypedLabel), box);
  typedLabel->setBuddy(typed_);
  column->addWidget(typedLabel);
  column->addWidget(typed_);
  column->addWidget(placeTyped);
  message_ = new MessageLine(box);
  message_->setObjectName(QStringLiteral("Message"));
  message_->setMinimumWidth(200);
  // Room from the start for the longest verdict: a blocking permutation of
  // the largest network, its first conflict named, not every packet placed,
  // the traffic turned off.
  message_->ReserveFor(
      ToQString(PlacementMessage(Conflict{kMaxStages, (1U << (kMaxStages - 1)) - 1,
                                          (1U << kMaxStages) - 2, (1U << kMaxStages) - 1, 1},
                                 (1U << kMaxStages) - 1, 1U << kMaxStages, true)));
  message_->setAccessibleName(ToQString(texts::kMessageName));
  column->addWidget(message_);
  connect(placeChosen, &QPushButton::clicked, this, &LabWindow::PlaceChosenPermutation);
  connect(placeTyped, &QPushButton::clicked, this, &LabWindow::PlaceTypedPermutation);
  // Return in the field does the same as the button beneath it.
  connect(typed_, &QLineEdit::returnPressed, this, &LabWindow::PlaceTypedPermutation);
  return box;
}

QWidget* LabWindow::MakeControls() {
  auto* box = new QGroupBox(ToQString(texts::kControlsBox), this);
  auto* column = new QVBoxLayout(box);
  step_ = new ui::PushButton(ToQString(texts::kStep), box);
  step_->setObjectName(QStringLiteral("Step"));
  step_->setAccessibleDescription(ToQString(texts::kStepDescription));
  run_ = new ui::PushButton(ToQString(texts::kRun), box);
  run_->setObjectName(QStringLiteral("Run"));
  reset_ = new ui::PushButton(ToQString(texts::kReset), box);
  reset_->setObjectName(QStringLiteral("Reset"));
  reset_->setAccessibleDescription(ToQString(texts::kResetDescription));
  speed_ = new SpeedSlider(box);
  speed_->setObjectName(QStringLiteral("Speed"));
  // Set before the signal is connected, which is why showSpeed is called once by hand further
  // down.
  speed_->setValue(3);
  speed_->setAccessibleName(ToQString(texts::kSpeedName));
  speed_->setToolTip(ToQString(texts::kSpeedToolTip));
  speedText_ = new QLabel(box);
  auto* speedLabel = new QLabel(ToQString(texts::kSpeedLabel), box);
  speedLabel->setBuddy(speed_);
  column->addWidget(step_);
  column->addWidget(run_);
  column->addWidget(reset_);
  column->addWidget(speedLabel);
  column->addWidget(speed_);
  column->addWidget(speedText_);
  connect(step_, &QPushButton::clicked, this, &LabWindow::Step);
  connect(run_, &QPushButton::clicked, this, &LabWindow::RunOrPause);
  connect(reset_, &QPushButton::clicked, this, &LabWindow::Reset);
  // Key and button lead to the same slot, so pressing F6 and clicking the step button cannot drift
  // apart.
  const auto shortcut = [this](const QKeySequence& keys, void (LabWindow::*slot)()) {
    auto* s = new QShortcut(keys, this);
    connect(s, &QShortcut::activated, this, slot);
  };
  shortcut(Qt::Key_F6, &LabWindow::Step);
  shortcut(Qt::Key_F5, &LabWindow::RunOrPause);
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_R), &LabWindow::Reset);
  // Faster and slower from anywhere, as a lecturer at the keyboard wants.
  auto* faster = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up), this);
  // The slider limits the value to its range, so at the fastest setting the key changes nothing
  // and no signal is sent.
  connect(faster, &QShortcut::activated, this, [this] { speed_->setValue(speed_->value() + 1); });
  auto* slower = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down), this);
  connect(slower, &QShortcut::activated, this, [this] { speed_->setValue(speed_->value() - 1); });
  const auto showSpeed = [this] {
    const int speed = CyclesPerSecond();
    speedText_->setText(ToQString(SpeedText(speed)));
    speed_->setAccessibleDescription(speedText_->text());
    // The speed helps to decide whether events are recorded, so each change asks again. During
    // construction the log already exists and may receive a notice here; LogState at the
    // constructor's end clears it.
    if (log_ != nullptr) UpdateRecording(false);
  };
  connect(speed_, &QSlider::valueChanged, this, showSpeed);
  showSpeed();
  return box;
}

QWidget* LabWindow::MakeFigures() {
  auto* box = new QGroupBox(ToQString(texts::kFiguresBox), this);
  auto* column = new QVBoxLayout(box);
  figures_ = new QLabel(box);
  figures_->setObjectName(QStringLiteral("Figures"));
  // Shows the figures as they are, with no character taken for markup.
  figures_->setTextFormat(Qt::PlainText);
  figures_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Has to follow the interaction flags, because making the text selectable by keyboard sets the
  // label's focus policy to clicks only. With this order Tab reaches the figures.
  figures_->setFocusPolicy(Qt::TabFocus);
  figures_->setAccessibleDescription(ToQString(texts::kFiguresDescription));
  // The label is still empty when the column's width is measured, so this gives the figures their
  // room.
  figures_->setMinimumWidth(250);
  column->addWidget(figures_);
  return box;
}

// One slot serves all the settings, since SettingsChanged reads every control anew and need not
// know which one moved. Code that sets several of them at once blocks their signals, or each would
// rebuild the network.
void LabWindow::ConnectSettings() {
  connect(stages_, &QSpinBox::valueChanged, this, &LabWindow::SettingsChanged);
  connect(buffer_, &QComboBox::currentIndexChanged, this, &LabWindow::SettingsChanged);
  connect(fabric_, &QComboBox::currentIndexChanged, this, &LabWindow::SettingsChanged);
  connect(radix_, &QComboBox::currentIndexChanged, this, &LabWindow::SettingsChanged);
  connect(wiring_, &QComboBox::currentIndexChanged, this, &LabWindow::SettingsChanged);
  connect(priority_, &QComboBox::currentIndexChanged, this, &LabWindow::SettingsChanged);
  connect(load_, &QDoubleSpinBox::valueChanged, this, &LabWindow::SettingsChanged);
  connect(pattern_, &QComboBox::currentIndexChanged, this, &LabWindow::SettingsChanged);
  connect(hotFraction_, &QDoubleSpinBox::valueChanged, this, &LabWindow::SettingsChanged);
  connect(hotOutput_, &QSpinBox::valueChanged, this, &LabWindow::SettingsChanged);
  connect(seed_, &QSpinBox::valueChanged, this, &LabWindow::SettingsChanged);
}

// Zero means the top speed, not a standstill; Tick treats it as a case of its own.
int LabWindow::CyclesPerSecond() const {
  return speed_->CyclesPerSecond();
}

// Gathers the whole state of the controls, disabled ones included. Fabric, wiring and traffic come
// from the position in the list, radix and depth from the item's data.
LabSettings LabWindow::SettingsFromControls() const {
  LabSettings settings;
  settings.Stages = stages_->value();
  // An empty selection has index -1; the lower bound turns it into the first kind in place of a
  // cast from a negative number.
  settings.Fabric = static_cast<load::FabricKind>(std::max(0, fabric_->currentIndex()));
  settings.Radix = radix_->currentData().toInt();
  settings.Wires = static_cast<load::Wiring>(std::max(0, wiring_->currentIndex()));
  settings.Depth = buffer_->currentData().toInt();
  settings.Priority =
      priority_->currentIndex() == 1 ? load::Contention::Random : load::Contention::Alternate;
  settings.Load = load_->value();
  settings.Pattern.Kind = static_cast<load::TrafficKind>(std::max(0, pattern_->currentIndex()));
  settings.Pattern.HotFraction = hotFraction_->value();
  settings.Pattern.HotOutput = static_cast<std::uint32_t>(hotOutput_->value());
  settings.Seed = static_cast<std::uint64_t>(seed_->value());
  return settings;
}

// Serves the fixed list in MakeSettings and also Open, which appends a depth the list does not
// have. The depth is found again by its data, so the place in the list is free.
void LabWindow::AddBufferDepth(int depth) {
  buffer_->addItem(ToQString(Fill(texts::kBufferQueue, {std::to_string(depth)})), depth);
}

// The hot spot's own controls are open only for its traffic, and its output
// is one of the network's; a fabric's controls only where they apply: the
// stages within 64 ports, the wiring for a network of elements, the buffer
// where the fabric has one (at least one packet for input queues).
void LabWindow::MatchHotSpotControls() {
  const bool hot = pattern_->currentIndex() == 2;
  hotFraction_->setEnabled(hot);
  hotOutput_->setEnabled(hot);
  const auto fabric = static_cast<load::FabricKind>(std::max(0, fabric_->currentIndex()));
  // Lowering a maximum can change a value and send valueChanged, which would call SettingsChanged
  // again from within itself. The blockers hold until the method returns.
  const QSignalBlocker blockers[] = {QSignalBlocker(hotOutput_), QSignalBlocker(stages_),
                                     QSignalBlocker(buffer_)};
  // Comes before the hot output's limit, which counts the ports from the stages left after this.
  // If six stages of radix 2 become radix 8 and MaxStages keeps to 64 ports, two stages remain and
  // the last output is 63.
  stages_->setMaximum(MaxStages(radix_->currentData().toInt()));
  wiring_->setEnabled(fabric == load::FabricKind::Banyan);
  const bool buffered =
      fabric != load::FabricKind::Crossbar && fabric != load::FabricKind::CrossbarOutput;
  buffer_->setEnabled(buffered);
  // Depth 1 is on the list from the start, so findData finds it.
  if (fabric == load::FabricKind::CrossbarInput && buffer_->currentData().toInt() == 0) {
    buffer_->setCurrentIndex(buffer_->findData(1));
  }
  hotOutput_->setMaximum(static_cast<int>(Ports(SettingsFromControls())) - 1);
}

void LabWindow::SettingsChanged() {
  // Brings the controls within their limits first, so that the settings read in the next line fit
  // together.
  MatchHotSpotControls();
  session_.Change(SettingsFromControls());
  // After the change, because whether to record is decided from the session's new settings.
  LogState();
  SayUntilItRuns(ToQString(texts::kSettingsChanged));
  ShowFigures();
  view_->update();
}

bool LabWindow::SavePicture(const QString& path, QString& error) const {
  // The picture is laid out anew for this size and not copied from the screen, so it can be
  // written even while the view is hidden; 1600 by 900 is used then.
  const QSize size = view_->isVisible() ? view_->size() : QSize(1600, 900);
  const NetworkLayout layout = NetworkView::LayoutIn(session_.Settings(), size, view_->TextScale());
  return WritePictureFile(NetworkPicture(session_, layout, view_->Options()), size, view_->font(),
                          PicturePath(path), error);
}

// Puts a scenario into the controls, the session and the views, and replays it up to its cycle.
// The caller has checked the scenario, and gives the message when no permutation is placed.
void LabWindow::Open(const LabScenario& scenario) {
  const LabSettings& s = scenario.Settings;
  {
    // Without the blockers each of these controls would send its own change and rebuild the
    // network from a mixture of old and new settings.
    const QSignalBlocker blockers[] = {
        QSignalBlocker(stages_),    QSignalBlocker(buffer_),  QSignalBlocker(fabric_),
        QSignalBlocker(radix_),     QSignalBlocker(wiring_),  QSignalBlocker(priority_),
        QSignalBlocker(load_),      QSignalBlocker(pattern_), QSignalBlocker(hotFraction_),
        QSignalBlocker(hotOutput_), QSignalBlocker(seed_)};
    fabric_->setCurrentIndex(static_cast<int>(s.Fabric));
    radix_->setCurrentIndex(radix_->findData(s.Radix));
    wiring_->setCurrentIndex(static_cast<int>(s.Wires));
    // Limits come before values, here and for the hot output, as a spin box cuts a value to its
    // present range: output 12 would become 7 if the field still ended at 7.
    stages_->setMaximum(MaxStages(s.Radix));
    stages_->setValue(s.Stages);
    // A depth that is not offered is added and stays on the list, so opening it again finds it
    // there.
    if (buffer_->findData(s.Depth) < 0) AddBufferDepth(s.Depth);
    buffer_->setCurrentIndex(buffer_->findData(s.Depth));
    priority_->setCurrentIndex(s.Priority == load::Contention::Random ? 1 : 0);
    load_->setValue(s.Load);
    pattern_->setCurrentIndex(static_cast<int>(s.Pattern.Kind));
    hotFraction_->setValue(s.Pattern.HotFraction);
    hotOutput_->setMaximum(static_cast<int>(Ports(s)) - 1);
    hotOutput_->setValue(static_cast<int>(s.Pattern.HotOutput));
    seed_->setValue(static_cast<int>(s.Seed));
  }
  MatchHotSpotControls();
  // Read back from the controls, not taken from the scenario, so that the session runs with just
  // what the window shows.
  session_.Change(SettingsFromControls());
  // Nothing is recorded during the replay; LogState decides on recording again once it is done.
  session_.RecordEvents(false);
  QString said;
  if (scenario.Placed) {
    // The cycles before the placing run with the scenario's own traffic. With PlacedAt 5 and Cycle
    // 8, five cycles run, the permutation is placed, and three more follow.
    for (std::uint64_t i = 0; i < scenario.PlacedAt; ++i) session_.Step();
    // Asked before the placing, which turns the load off.
    const bool trafficWasOn = session_.Settings().Load > 0;
    if (trafficWasOn) {
      // The field only follows what the session does itself; a signal from it would go through
      // SettingsChanged and change the network a second time.
      const QSignalBlocker blocker(load_);
      load_->setValue(0.0);
    }
    const std::uint32_t placed = session_.PlacePermutation(*scenario.Placed);
    typed_->setText(ToQString(PermutationText(*scenario.Placed)));
    // Counts the inputs that are to send a packet: a list of eight with two entries of kNoPacket
    // wants six. The message compares this with the number placed.
    const auto wanted =
        static_cast<std::uint32_t>(std::count_if(scenario.Placed->begin(), scenario.Placed->end(),
                                                 [](std::uint32_t d) { return d != kNoPacket; }));
    said = ToQString(
        PlacementMessage(FabricConflict(s, *scenario.Placed), placed, wanted, trafficWasOn));
    for (std::uint64_t i = scenario.PlacedAt; i < scenario.Cycle; ++i) session_.Step();
  } else {
    for (std::uint64_t i = 0; i < scenario.Cycle; ++i) session_.Step();
  }
  LogState();
  if (!said.isEmpty()) Say(said);
  ShowFigures();
  view_->update();
}

void LabWindow::Step() {
  // A step during a run pauses it first, so that one press moves the network by exactly one cycle
  // from a standstill.
  if (Running()) RunOrPause();
  ForgetStateMessage();
  // A step by hand is logged at any speed, for a network small enough.
  session_.RecordEvents(Ports(session_.Settings()) <= kMaxLoggedPorts);
  session_.Step();
  LogCycle();
  session_.RecordEvents(recording_);
  ShowFigures();
  view_->update();
}

void LabWindow::RunOrPause() {
  if (Running()) {
    timer_.stop();
    run_->setText(ToQString(texts::kRun));
  } else {
    ForgetStateMessage();
    // Clears what was owed and restarts the clock, so that the time spent paused is not made up as
    // a burst of cycles.
    owed_ = 0;
    sinceTick_.start();
    // A tick per frame of the screen the window is on.
    const double rate = screen() != nullptr ? screen()->refreshRate() : 60.0;
    // The limits keep a reported rate of 0 from dividing by zero and the interval at 4 ms or more.
    // A rate of 60 gives 17 ms, 144 gives 7 ms.
    timer_.setInterval(static_cast<int>(std::lround(1000.0 / std::clamp(rate, 1.0, 240.0))));
    timer_.start();
    run_->setText(ToQString(texts::kPause));
  }
}

// Leaves the timer alone, so a network that is running goes on from its reset state.
void LabWindow::Reset() {
  session_.Reset();
  LogState();
  SayUntilItRuns(ToQString(texts::kResetDone));
  ShowFigures();
  view_->update();
}

// A frame's worth of cycles: as many as the speed owes since the last tick,
// or, at the top speed, as many as fit in half a frame, so that the window
// draws and answers clicks and keys in the other half.
void LabWindow::Tick() {
  // Measured time, not the timer's interval, decides how many cycles are due, so late ticks do not
  // slow the network down.
  const double seconds = static_cast<double>(sinceTick_.nsecsElapsed()) / 1e9;
  sinceTick_.restart();
  const int speed = CyclesPerSecond();
  if (speed == 0) {
    QElapsedTimer budget;
    budget.start();
    // With an interval of 17 ms the budget is 8,500,000 ns, or 8.5 ms.
    const qint64 half = std::int64_t{timer_.interval()} * 500'000;  // half a frame, in ns
    do {
      // The clock is read once per 64 cycles to keep its cost small. At least one such batch runs
      // in each tick, even if it takes longer than the budget, and no cycle is logged here.
      for (int i = 0; i < 64; ++i) session_.Step();
    } while (budget.nsecsElapsed() < half);
  } else {
    // A stall is made up for a quarter of a second at most. At 10 cycles a second a pause of two
    // seconds would owe 20, but the cap is 3.5: three cycles run and 0.5 is carried over. The
    // added 1.0 is needed at low speeds, where a quarter second alone could never make a whole
    // cycle.
    owed_ = std::min(owed_ + seconds * speed, speed * 0.25 + 1.0);
    if (owed_ < 1.0) return;  // no cycle is due: nothing has changed to draw
    while (owed_ >= 1.0) {
      session_.Step();
      // Logged inside the loop so that each cycle of the tick gets its own lines; the figures and
      // the view are refreshed once, after the last.
      LogCycle();
      owed_ -= 1.0;
    }
  }
  ShowFigures();
  view_->update();
}

void LabWindow::PlaceChosenPermutation() {
  // The position in the list says which permutation is built, so the items of MakeFilling and
  // ChosenPermutation have to keep the same order.
  Place(ChosenPermutation(permutations_->currentIndex(), session_.Settings(),
                          session_.NextPermutationSeed()));
}

void LabWindow::PlaceTypedPermutation() {
  // The list is checked against the network's present number of ports. If it fails, only the
  // message changes and the typed text stays to be corrected.
  const ParsedPermutation parsed = ParsePermutation(typed_->text().toStdString(), session_.Ports());
  if (!parsed.Value) {
    Say(QString::fromStdString(parsed.Problem) + ToQString(texts::kNetworkUnchanged));
    return;
  }
  Place(*parsed.Value);
}

// Both buttons for placing end here. Open goes through similar steps but adds the cycles before
// and after, and writes no placement line to the log.
void LabWindow::Place(const Permutation& permutation) {
  // The permutation turns the traffic off and starts on an empty network.
  const bool trafficWasOn = session_.Settings().Load > 0;
  if (trafficWasOn) {
    const QSignalBlocker blocker(load_);
    load_->setValue(0.0);
  }
  const std::uint32_t placed = session_.PlacePermutation(permutation);
  // The placed list stands in the field, to read, change and place again.
  typed_->setText(ToQString(PermutationText(permutation)));
  LogState();
  // After LogState, which clears the log and would take this line with it.
  log_->appendPlainText(ToQString(PlacementLogLine(permutation)));
  const std::optional<Conflict> conflict = FabricConflict(session_.Settings(), permutation);
  const auto wanted = static_cast<std::uint32_t>(std::count_if(
      permutation.begin(), permutation.end(), [](std::uint32_t d) { return d != kNoPacket; }));
  // Said with Say, so the verdict stays in view while the packets travel.
  Say(ToQString(PlacementMessage(conflict, placed, wanted, trafficWasOn)));
  ShowFigures();
  view_->update();
}

// The line's name says what it is; a screen reader hears what it says as
// its description, which Qt announces whenever it changes.
void LabWindow::Say(const QString& text) {
  message_->setText(text);
  message_->setAccessibleDescription(text);
  // A message is lasting unless SayUntilItRuns marks it otherwise afterwards.
  messageUntilRun_ = false;
}

void LabWindow::SayUntilItRuns(const QString& text) {
  Say(text);
  // Set after Say, which clears the mark; the other way round the message would never be
  // forgotten.
  messageUntilRun_ = true;
}

void LabWindow::ForgetStateMessage() {
  // Clears only messages about the state before the run; verdicts and file messages stay. Saying
  // the empty text also takes the mark away.
  if (messageUntilRun_) Say(QString());
}

// The log starts afresh with every new network, and says when it cannot keep
// up with it.
void LabWindow::LogState() {
  log_->clear();
  recording_ = false;
  // Asked for as fresh because the clearing has removed any earlier notice, which then has to be
  // written again even if the answer is the same.
  UpdateRecording(true);
}

// Decides from settings and speed whether events are recorded, and tells the session and the log.
// Step relies on recording_ holding this last decision.
void LabWindow::UpdateRecording(bool fresh) {
  const bool recording = RecordsEvents(session_.Settings(), CyclesPerSecond());
  // Moving the slider without crossing the limit ends here, so the notice is not repeated at every
  // speed.
  if (!fresh && recording == recording_) return;
  recording_ = recording;
  session_.RecordEvents(recording);
  const std::string notice = LogNotice(session_.Settings(), CyclesPerSecond());
  if (!notice.empty()) log_->appendPlainText(ToQString(notice));
}

// Meant to be called once after each single cycle, as Step and Tick do, since it asks the session
// for lines without naming a cycle.
void LabWindow::LogCycle() {
  for (const std::string& line : CycleLogLines(session_)) {
    log_->appendPlainText(QString::fromStdString(line));
  }
}

// Refreshes the label and both charts from the session. The network view is not among them, so
// callers that change the network also update view_.
void LabWindow::ShowFigures() {
  QStringList lines;
  for (const std::string& line : FigureLines(session_)) lines << ToQString(line);
  figures_->setText(lines.join(QLatin1Char('\n')));
  chart_->Refresh();
  // Only asks for a repaint, which Qt does later and joins with others that are waiting.
  histogram_->update();
}

}  // namespace banyan::lab
