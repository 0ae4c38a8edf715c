/*
 * Puts one lab session behind a window: controls, a picture, a log, figures and charts. Handlers
 * change lab_ first, then show its new state through ShowFigures and, where needed, ShowControls
 * and LogState, so lab_ and not the widgets holds the truth about the network. Two timers work
 * beside the user: timer_ steps the network while it runs, and openingTimer_ brings an opened
 * scenario up to its cycle in short slices. The constructor makes the widgets before it connects
 * the settings and first shows the state, since those steps reach into them.
 */
#include "lab_window/lab_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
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

#include "core/lab/cycle_log.h"
#include "core/lab/lab_figures.h"
#include "core/lab/lab_flows.h"
#include "core/lab/lab_options.h"
#include "core/lab/lab_texts.h"
#include "core/lab/lectures.h"
#include "core/pictures/network_picture.h"
#include "lab_window/help_dialog.h"
#include "lab_window/histogram_view.h"
#include "lab_window/network_view.h"
#include "lab_window/picture_file.h"
#include "lab_window/speed_slider.h"
#include "lab_window/throughput_chart.h"
#include "qt/push_button.h"
#include "qt/qt_text.h"

namespace banyan::lab {
namespace {

using ui::ToQString;

// A column as wide as its content, and never more than a third of the
// screen, where the picture needs the rest.
void FitColumn(QScrollArea* area) {
  // The width of a scroll bar is added so that the bar, when it appears, takes no room from the
  // content.
  int width = area->widget()->minimumSizeHint().width() +
              area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // The cap is 37 hundredths of the screen's width, but not under 300: a screen of 1024 gives 378,
  // one of 800 gives 296 and so 300.
  if (const QScreen* screen = area->screen()) {
    // The settings' column needs about 370 px, the figures' 290: both fit
    // beside a picture of 330 px from a screen 1024 px wide.
    width = std::min(width, std::max(300, screen->availableSize().width() * 37 / 100));
  }
  area->setMinimumWidth(width);
}

// A column that scrolls when the screen is too low for it, so that nothing
// is ever out of reach on a small screen; it takes no focus of its own.
QScrollArea* ScrollingColumn(QVBoxLayout* column, QWidget* parent) {
  auto* content = new QWidget;
  // The layout has to be in place before setWidget, and setWidget before FitColumn, which measures
  // area->widget(). From setWidget on, the scroll area owns the content.
  content->setLayout(column);
  column->setContentsMargins(0, 0, 0, 0);
  auto* area = new QScrollArea(parent);
  area->setWidget(content);
  // The content grows with the area, so stretch factors inside the column, such as the log's, take
  // effect.
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->setFocusPolicy(Qt::NoFocus);
  FitColumn(area);
  return area;
}

// A picture is a PNG unless its name asks for an SVG.
QString PicturePath(const QString& path) {
  // The ending is compared without regard to case: "net.SVG" stays as it is, "net" becomes
  // "net.png" and "net.jpg" becomes "net.jpg.png".
  return path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) ||
                 path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)
             ? path
             : path + QStringLiteral(".png");
}

// Joins the overloads brought in from ui, for text built at run time; the bytes are read as UTF-8.
QString ToQString(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

LabWindow::LabWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("LabWindow"));
  // Kept unscaled, as ZoomedFont multiplies this font: zooming several times in a row never
  // compounds.
  designedFont_ = font();
  setWindowTitle(ToQString(texts::kTitle));
  view_ = new NetworkView(lab_.Session(), this);
  view_->setObjectName(QStringLiteral("NetworkView"));
  view_->setAccessibleName(ToQString(texts::kViewName));
  view_->setAccessibleDescription(ToQString(texts::kViewDescription));
  // A click on the board in the picture is turned into an action by lab_, and ShowBoard shows what
  // came of it.
  connect(view_, &NetworkView::BoardTargetChosen, this,
          [this](const HandBoard::Target& target) { ShowBoard(lab_.ActOnBoard(target)); });

  auto* left = new QVBoxLayout;
  left->addWidget(MakeSettings());
  left->addWidget(MakeFilling());
  auto* logLabel = new QLabel(ToQString(texts::kLogLabel), this);
  // Made before MakeControls runs, because showing the speed there may already write a notice into
  // the log.
  log_ = new QPlainTextEdit(this);
  log_->setObjectName(QStringLiteral("Log"));
  log_->setReadOnly(true);
  // Past 2000 lines Qt drops the oldest, so a long run does not grow the log without end. SaveLog
  // writes the lines still held here.
  log_->setMaximumBlockCount(2000);
  log_->setTabChangesFocus(true);
  log_->setAccessibleName(ToQString(texts::kLogName));
  log_->setAccessibleDescription(ToQString(texts::kLogDescription));
  logLabel->setBuddy(log_);
  left->addWidget(logLabel);
  left->addWidget(log_, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(MakeFigures());
  right->addWidget(MakeControls());
  chart_ = new ThroughputChart(lab_.Session(), this);
  chart_->setObjectName(QStringLiteral("Chart"));
  // Tall enough for its ticks to be read: on a low screen the column scrolls.
  chart_->setMinimumHeight(200);
  histogram_ = new HistogramView(lab_.Session(), this);
  histogram_->setObjectName(QStringLiteral("Histogram"));
  auto* charts = new QTabWidget(this);
  charts->setObjectName(QStringLiteral("Charts"));
  charts->addTab(chart_, ToQString(texts::kChartTab));
  charts->addTab(histogram_, ToQString(texts::kHistogramTab));
  right->addWidget(charts, 1);
  auto* layout = new QHBoxLayout(this);
  layout->setMenuBar(MakeMenus());
  layout->addWidget(ScrollingColumn(left, this));
  layout->addWidget(view_, 1);
  layout->addWidget(ScrollingColumn(right, this));
  // A control that takes the focus in a column too low for the screen is
  // scrolled into sight.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* /*old*/, QWidget* now) {
    if (now == nullptr) return;
    // The two columns are direct children of the window. A scroll area deeper down, such as the
    // help dialog's, is not looked at.
    for (QScrollArea* area : findChildren<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (area->widget()->isAncestorOf(now)) area->ensureWidgetVisible(now);
    }
  });

  // Over the top of the picture, so that it moves nothing while it shows.
  opening_ = new QFrame(view_);
  opening_->setObjectName(QStringLiteral("Opening"));
  opening_->setFrameShape(QFrame::StyledPanel);
  opening_->setAutoFillBackground(true);
  auto* openingColumn = new QVBoxLayout(opening_);
  openingText_ = new QLabel(opening_);
  openingText_->setObjectName(QStringLiteral("OpeningText"));
  openingBar_ = new QProgressBar(opening_);
  openingBar_->setObjectName(QStringLiteral("OpeningBar"));
  openingBar_->setAccessibleName(ToQString(texts::kCatchUpName));
  openingBar_->setTextVisible(false);
  // Progress is shown in thousandths, since cycle counts are 64-bit and the bar takes an int.
  openingBar_->setRange(0, 1000);
  auto* stopOpening = new ui::PushButton(ToQString(texts::kStopCatchingUp), opening_);
  stopOpening->setObjectName(QStringLiteral("StopOpening"));
  stopOpening->setAccessibleDescription(ToQString(texts::kStopCatchingUpDescription));
  connect(stopOpening, &QPushButton::clicked, this, &LabWindow::StopOpening);
  openingColumn->addWidget(openingText_);
  openingColumn->addWidget(openingBar_);
  openingColumn->addWidget(stopOpening, 0, Qt::AlignHCenter);
  // The layout belongs to the picture itself, so the panel lies over it; the stretch below keeps
  // the panel at the top.
  auto* overView = new QVBoxLayout(view_);
  overView->addWidget(opening_, 0, Qt::AlignHCenter | Qt::AlignTop);
  overView->addStretch(1);
  opening_->hide();
  // Esc is the picture's own key otherwise (it clears a highlight).
  stopOpeningKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  stopOpeningKey_->setEnabled(false);
  connect(stopOpeningKey_, &QShortcut::activated, this, &LabWindow::StopOpening);

  // A single shot with no delay: ContinueOpening starts it again after each unfinished slice, so
  // that clicks and repaints get their turn in between.
  openingTimer_.setSingleShot(true);
  openingTimer_.setInterval(0);
  connect(&openingTimer_, &QTimer::timeout, this, &LabWindow::ContinueOpening);
  timer_.setInterval(16);
  connect(&timer_, &QTimer::timeout, this, &LabWindow::Tick);
  // Connected after MakeSettings has filled the controls, so that filling them counts as no choice
  // of the user's.
  ConnectSettings();
  // The designed size, or the screen's where it is smaller.
  QSize size(1280, 720);
  if (const QScreen* screen = this->screen()) size = size.boundedTo(screen->availableSize());
  resize(size);
  stages_->setFocus();
  // LogState also settles whether the first network's events are recorded, which depends on the
  // settings and the speed chosen above.
  LogState();
  ShowFigures();
}

// The controls are children, deleted by the QWidget base class after this class's own members,
// lab_ among them, are gone. Cutting their signals here keeps a late one from reaching lab_.
LabWindow::~LabWindow() {
  // Taking the window down takes the focus from a spin box, whose end of
  // editing must not reach a window already half gone.
  for (QWidget* widget : controls_) widget->disconnect(this);
}

QMenuBar* LabWindow::MakeMenus() {
  auto* bar = new QMenuBar(this);
  QMenu* file = bar->addMenu(ToQString(texts::kMenuFile));
  // Adds one menu entry that calls `slot` on this window. An empty key sequence leaves it without
  // a shortcut, and the action is returned so that a caller can change it, as the quit entry does.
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
    // An empty path means that the dialog was cancelled, so nothing is said.
    if (path.isEmpty()) return;
    QString error;
    if (!OpenScenarioFile(path, error)) {
      Say(ToQString(Fill(texts::kNotOpened, {path.toStdString(), error.toStdString()})));
    }
  });
  add(file, texts::kSaveScenario, QKeySequence::Save, [this] {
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
  quit->setShortcutContext(Qt::ApplicationShortcut);
  QMenu* lectures = bar->addMenu(ToQString(texts::kMenuLectures));
  // The first title begins "&1 ", which makes 1 its key; the tenth begins "10 " and has none. An &
  // within a title is doubled, because Qt takes a single one as the mark of a key.
  for (std::size_t i = 0; i < std::size(kLectures); ++i) {
    // Numbered, the number its key up to 9 (two digits make no key).
    const QString title = (i < 9 ? QStringLiteral("&%1 ") : QStringLiteral("%1 ")).arg(i + 1) +
                          ToQString(kLectures[i].Title).replace('&', "&&");
    // The index is captured by value, since the loop's variable is gone by the time the entry is
    // chosen.
    connect(lectures->addAction(title), &QAction::triggered, this, [this, i] { OpenLecture(i); });
  }
  QMenu* view = bar->addMenu(ToQString(texts::kMenuView));
  digits_ = view->addAction(ToQString(texts::kColourByDigit));
  digits_->setCheckable(true);
  // This also fires when Open sets the check mark from a scenario, which is how the scenario's
  // colouring reaches the picture.
  connect(digits_, &QAction::toggled, this, [this](bool on) {
    view_->SetColouring(on ? Colouring::NextDigit : Colouring::Destination);
  });
  view->addSeparator();
  // For a projector: the picture alone, the columns of controls and
  // figures out of its way until asked back.
  QAction* pictureOnly = view->addAction(ToQString(texts::kPictureOnly));
  pictureOnly->setObjectName(QStringLiteral("PictureOnly"));
  pictureOnly->setCheckable(true);
  pictureOnly->setShortcut(QKeySequence(Qt::Key_F11));
  pictureOnly->setShortcutContext(Qt::WindowShortcut);
  connect(pictureOnly, &QAction::toggled, this, [this](bool on) {
    // Hiding the two columns leaves the whole width to the picture, which has the stretch in the
    // window's layout.
    for (QScrollArea* area : findChildren<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly)) {
      area->setVisible(!on);
    }
  });
  // Steps of a quarter: from 1 to the limit of 2.5 takes six. Zoom clamps the factor, so further
  // presses change nothing.
  add(view, texts::kZoomIn, QKeySequence::ZoomIn, [this] { Zoom(zoom_ + 0.25); });
  add(view, texts::kZoomOut, QKeySequence::ZoomOut, [this] { Zoom(zoom_ - 0.25); });
  add(view, texts::kZoomReset, QKeySequence(Qt::CTRL | Qt::Key_0), [this] { Zoom(1); });
  QMenu* help = bar->addMenu(ToQString(texts::kMenuHelp));
  add(help, texts::kHelpItem, QKeySequence::HelpContents, [this] {
    // The dialog takes the zoom as it stands at opening. exec() runs an event loop of its own, so
    // a running network goes on stepping behind it.
    HelpDialog dialog(ZoomedFont(), this);
    dialog.exec();
  });
  return bar;
}

// The zoom is the picture's and the legend's, for the back of the room (and
// a saved chart's): the columns of controls, figures and the chart keep
// their type and their width, so that a larger zoom never takes room from
// the picture.
void LabWindow::Zoom(double factor) {
  // The factor is absolute, not relative to the current zoom, and is clamped before it is stored:
  // zoom_ stays within 1 and 2.5 for its other readers, ZoomedFont and SaveChart.
  zoom_ = std::clamp(factor, 1.0, 2.5);
  view_->SetTextScale(zoom_);
}

QFont LabWindow::ZoomedFont() const {
  QFont font = designedFont_;
  // A font set in pixels reports a point size of -1, so its pixels are scaled instead. At a zoom
  // of 1.25, 10 points become 12.5, and 13 pixels become 16.25, rounded to 16.
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(designedFont_.pointSizeF() * zoom_);
  } else {
    font.setPixelSize(static_cast<int>(std::lround(designedFont_.pixelSize() * zoom_)));
  }
  return font;
}

// The common course of the save entries: ask for a path, call the given member, and report the
// result in the message line. A saver returns false and fills `error` when it fails; being const,
// it leaves the window's members as they are.
void LabWindow::SaveAs(const QString& suggested, const QString& filter,
                       bool (LabWindow::*save)(const QString&, QString&) const) {
  QString path = QFileDialog::getSaveFileName(this, QString(), suggested, filter);
  if (path.isEmpty()) return;
  QString error;
  if ((this->*save)(path, error)) {
    Say(ToQString(Fill(texts::kSaved, {path.toStdString()})));
  } else {
    Say(ToQString(Fill(texts::kNotSaved, {path.toStdString(), error.toStdString()})));
  }
}

bool LabWindow::SaveChart(const QString& path, QString& error) const {
  // A slide, 16:9 whatever the panel's shape on screen: a chart of its own,
  // laid out at that size with type for the back of the room, never shown.
  const QSize size(static_cast<int>(kSlideWidth), static_cast<int>(kSlideHeight));
  // A separate chart on the stack, so that the one in the panel keeps its size and its type.
  ThroughputChart slide(lab_.Session());
  // Set before show(), which then lays the chart out at the slide's size without a window
  // appearing.
  slide.setAttribute(Qt::WA_DontShowOnScreen);
  // Twice the picture's zoom: at a zoom of 1.5 the slide's text is scaled by 3.
  slide.SetTextScale(2 * zoom_);
  slide.resize(size);
  slide.show();
  slide.Refresh();
  return WritePaintingFile(size, PicturePath(path), error, [&slide, size](QPainter& painter) {
    // The viewport's rectangle is drawn onto the whole slide, whatever size the painter's file has
    // in pixels.
    slide.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), slide.viewport()->rect());
  });
}

bool LabWindow::SaveScenario(const QString& path, QString& error) const {
  // The colouring is kept by the menu's check mark and not by lab_, so it is handed over for the
  // scenario.
  return WriteTextFile(path, WriteScenario(lab_.Scenario(digits_->isChecked())) + "\n", error);
}

bool LabWindow::SaveFigures(const QString& path, QString& error) const {
  return WriteTextFile(path, FiguresCsv(lab_.Session()), error);
}

bool LabWindow::SaveHistory(const QString& path, QString& error) const {
  return WriteTextFile(path, HistoryCsv(lab_.Session()), error);
}

bool LabWindow::SaveLog(const QString& path, QString& error) const {
  // The text comes from the widget, so it holds what the user sees, notices included, and starts
  // afresh when LogState has cleared the log.
  return WriteTextFile(path, log_->toPlainText().toStdString() + "\n", error);
}

// Returns false with a reason in `error` when the file cannot be read, does not parse, or holds a
// scenario of another kind. Open is called after these checks, so a refused file leaves the
// current network as it was.
bool LabWindow::OpenScenarioFile(const QString& path, QString& error) {
  std::string why;
  const std::optional<std::string> text = ReadScenarioFile(path.toStdString(), why);
  if (!text) {
    error = ToQString(texts::kFileUnreadable);
    return false;
  }
  const ParsedScenario parsed = ParseScenario(*text);
  // Null in two cases, no parsed value or one of another kind; the test below tells them apart to
  // choose the message.
  const auto* lab = parsed.Value ? std::get_if<LabScenario>(&*parsed.Value) : nullptr;
  if (lab == nullptr) {
    error = parsed.Value ? ToQString(texts::kNotLabScenario) : ToQString(parsed.Problem);
    return false;
  }
  Open(*lab);
  // With a permutation placed, the message line is left to Open, whose verdict this text would
  // overwrite.
  if (!lab->Placed) Say(ToQString(Fill(texts::kOpened, {path.toStdString()})));
  return true;
}

void LabWindow::OpenLecture(std::size_t index) {
  const ParsedScenario parsed = ParseScenario(kLectures[index].Scenario);
  if (!parsed.Value) return;  // every lecture opens: a test holds them to it
  Open(std::get<LabScenario>(*parsed.Value));
  // As with a file, the title is said just where no permutation is placed, so that a verdict from
  // Open stays readable.
  if (!std::get<LabScenario>(*parsed.Value).Placed) Say(ToQString(kLectures[index].Title));
}

QWidget* LabWindow::MakeSettings() {
  auto* box = new QGroupBox(ToQString(texts::kNetworkBox), this);
  auto* form = new QFormLayout(box);
  // Each control as the lab's table lists it: its items, and later what it
  // shows for the settings chosen. The object names are for tests and
  // style sheets.
  static constexpr const char* kObjectNames[] = {
      "Fabric",     "Radix",   "Wiring",      "Stages",     "Buffer",    "Priority",
      "Load",       "Pattern", "HotFraction", "HotOutput",  "Seed",      "Scheduler",
      "Iterations", "Speedup", "Burst",       "ClosSwitch", "ClosMiddle"};
  // The names are looked up by a control's numeric value, so their order must follow the order of
  // Control. The assertion catches a missing or extra name, but not two that are swapped.
  static_assert(std::size(kObjectNames) == std::size(kControls));
  for (const Control control : kControls) {
    const ControlShape shape = ShapeOf(control);
    QWidget* widget = nullptr;
    // The table decides the kind of widget: a list first, then typed digits, then a number with
    // decimals, and a whole number otherwise. ShowControls and ConnectSettings find the kind again
    // by qobject_cast, so a new kind needs a branch in both.
    if (IsList(control)) {
      widget = new QComboBox(box);
    } else if (shape.Typed) {
      // Twenty digits at most: the core refuses what is beyond its range.
      auto* typed = new QLineEdit(box);
      // The validator allows an empty field, which a user passes through while replacing the
      // number. Digits are typed as text because a QSpinBox holds no more than an int.
      typed->setValidator(new QRegularExpressionValidator(
          QRegularExpression(QStringLiteral("[0-9]{0,20}")), typed));
      typed->setInputMethodHints(Qt::ImhDigitsOnly);
      widget = typed;
    } else if (shape.Decimals > 0) {
      auto* number = new QDoubleSpinBox(box);
      number->setSingleStep(shape.Step);
      number->setDecimals(shape.Decimals);
      widget = number;
    } else {
      widget = new QSpinBox(box);
    }
    widget->setObjectName(QString::fromLatin1(kObjectNames[static_cast<std::size_t>(control)]));
    widget->setAccessibleName(ToQString(shape.Name));
    if (!shape.Description.empty()) widget->setAccessibleDescription(ToQString(shape.Description));
    form->addRow(ToQString(shape.Label), widget);
    // Indexed by the control's value, as Widget reads it back; the destructor goes through the
    // same array.
    controls_[static_cast<std::size_t>(control)] = widget;
  }
  // Needs the loop to have finished. The cast relies on the table giving Stages a whole number,
  // which makes it a QSpinBox.
  stages_ = qobject_cast<QSpinBox*>(Widget(Control::Stages));
  ShowControls();
  return box;
}

QWidget* LabWindow::Widget(Control control) const {
  return controls_[static_cast<std::size_t>(control)];
}

// Every control as the table shows the settings chosen: its items, whether
// it applies, its value and range. Signals are held, as the settings are
// the controls' source here, not their result.
void LabWindow::ShowControls(const QWidget* typing) {
  for (const Control control : kControls) {
    QWidget* widget = Widget(control);
    // Lives for one turn of the loop, so each widget gets its signals back before the next is
    // filled. Without it, setting a value would come back through ConnectSettings as a choice of
    // the user's.
    const QSignalBlocker blocker(widget);
    const ControlView view = ViewOf(control, lab_.Chosen());
    widget->setEnabled(view.Enabled);
    // `typing` is the control the user is changing right now. Rewriting its text would move the
    // cursor or reshape a half-typed number, so just its enabled state is updated. A list has no
    // such text and is always refreshed.
    if (widget == typing && !IsList(control)) continue;
    if (auto* list = qobject_cast<QComboBox*>(widget)) {
      // A list that does not apply holds the one item that says so, for
      // the eye and the screen reader alike.
      const std::vector<ControlItem> items =
          view.Applies ? ItemsOf(control, lab_.Chosen())
                       : std::vector<ControlItem>{{-1, std::string(texts::kNotApplicable)}};
      // The items are compared by their values, and the list is rebuilt just when these differ.
      // Otherwise it stays in place and only its current item is set.
      bool same = list->count() == static_cast<int>(items.size());
      for (std::size_t i = 0; same && i < items.size(); ++i) {
        same = list->itemData(static_cast<int>(i)).toInt() == items[i].Value;
      }
      if (!same) {
        list->clear();
        for (const ControlItem& item : items) list->addItem(ToQString(item.Label), item.Value);
      }
      // The lookup is by value, as an item's position can change with the settings. A list that
      // does not apply holds a single item, at index 0.
      list->setCurrentIndex(view.Applies ? list->findData(static_cast<int>(view.Value)) : 0);
    } else if (auto* number = qobject_cast<QDoubleSpinBox*>(widget)) {
      // The order matters: a QDoubleSpinBox rounds to its decimals and clamps to its range. Set
      // too early, 0.95 would be rounded in a box still at one decimal, and 12 would become 10 in
      // a box still ending at 10.
      number->setDecimals(view.Decimals);
      number->setRange(view.Minimum, view.Maximum);
      number->setValue(view.Value);
    } else if (auto* whole = qobject_cast<QSpinBox*>(widget)) {
      // The range comes first here too, or a value outside the old range would be clamped to it.
      whole->setRange(static_cast<int>(view.Minimum), static_cast<int>(view.Maximum));
      whole->setValue(static_cast<int>(view.Value));
    } else if (auto* typed = qobject_cast<QLineEdit*>(widget)) {
      typed->setText(ToQString(view.Text));
    }
  }
}

QWidget* LabWindow::MakeFilling() {
  auto* box = new QGroupBox(ToQString(texts::kPermutationBox), this);
  auto* column = new QVBoxLayout(box);
  permutations_ = new QComboBox(box);
  permutations_->setObjectName(QStringLiteral("Permutations"));
  // PlaceChosenPermutation passes the index of the chosen item to lab_: 0 for identity, 1 for bit
  // reversal, 2 for the perfect shuffle, 3 for random. A change of order here must be matched
  // there.
  permutations_->addItems({ToQString(texts::kIdentity), ToQString(texts::kBitReversal),
                           ToQString(texts::kPerfectShuffle),
                           ToQString(texts::kRandomPermutation)});
  permutations_->setAccessibleName(ToQString(texts::kPermutationsName));
  auto* placeChosen = new ui::PushButton(ToQString(texts::kPlaceChosen), box);
  placeChosen->setObjectName(QStringLiteral("PlaceChosen"));
  placeChosen->setAccessibleDescription(ToQString(texts::kPlaceChosenDescription));
  typed_ = new QLineEdit(box);
  typed_->setObjectName(QStringLiteral("Typed"));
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
  // Routing by hand on a board of the network's elements.
  board_ = new ui::PushButton(ToQString(texts::kBoardButton), box);
  board_->setObjectName(QStringLiteral("Board"));
  board_->setCheckable(true);
  board_->setAccessibleDescription(ToQString(texts::kBoardDescription));
  boardCheck_ = new ui::PushButton(ToQString(texts::kBoardCheck), box);
  boardCheck_->setObjectName(QStringLiteral("BoardCheck"));
  boardSolve_ = new ui::PushButton(ToQString(texts::kBoardSolve), box);
  boardSolve_->setObjectName(QStringLiteral("BoardSolve"));
  boardStep_ = new ui::PushButton(ToQString(texts::kBoardStep), box);
  boardStep_->setObjectName(QStringLiteral("BoardStep"));
  boardClear_ = new ui::PushButton(ToQString(texts::kBoardClear), box);
  boardClear_->setObjectName(QStringLiteral("BoardClear"));
  boardBlocking_ = new ui::PushButton(ToQString(texts::kBoardBlocking), box);
  boardBlocking_->setObjectName(QStringLiteral("BoardBlocking"));
  auto* boardGrid = new QGridLayout;
  boardGrid->addWidget(board_, 0, 0, 1, 2);
  boardGrid->addWidget(boardCheck_, 1, 0);
  boardGrid->addWidget(boardSolve_, 1, 1);
  boardGrid->addWidget(boardStep_, 2, 0);
  boardGrid->addWidget(boardClear_, 2, 1);
  boardGrid->addWidget(boardBlocking_, 3, 0, 1, 2);
  column->addLayout(boardGrid);
  // Bound to clicked and not to toggled: ShowFigures sets the check mark from lab_, and with
  // toggled that alone would open or close the board again.
  connect(board_, &QPushButton::clicked, this, &LabWindow::ToggleBoard);
  // Checking yields no more than a sentence, so it goes straight to Say. The other board actions
  // return a list too, which ShowBoard puts into the field.
  connect(boardCheck_, &QPushButton::clicked, this, [this] { Say(ToQString(lab_.CheckBoard())); });
  connect(boardSolve_, &QPushButton::clicked, this, [this] { ShowBoard(lab_.SolveBoard()); });
  connect(boardClear_, &QPushButton::clicked, this, [this] { ShowBoard(lab_.ClearBoard()); });
  connect(boardStep_, &QPushButton::clicked, this, &LabWindow::StepBoardAlgorithm);
  connect(boardBlocking_, &QPushButton::clicked, this, [this] { ShowBoard(lab_.ShowBlocking()); });
  message_ = new MessageLine(box);
  message_->setObjectName(QStringLiteral("Message"));
  message_->setMinimumWidth(200);
  message_->ReserveFor(ToQString(LongestPlacementMessage()));
  message_->setAccessibleName(ToQString(texts::kMessageName));
  column->addWidget(message_);
  connect(placeChosen, &QPushButton::clicked, this, &LabWindow::PlaceChosenPermutation);
  connect(placeTyped, &QPushButton::clicked, this, &LabWindow::PlaceTypedPermutation);
  // Enter in the field does the same as the button beside it.
  connect(typed_, &QLineEdit::returnPressed, this, &LabWindow::PlaceTypedPermutation);
  return box;
}

QWidget* LabWindow::MakeControls() {
  auto* box = new QGroupBox(ToQString(texts::kControlsBox), this);
  auto* column = new QVBoxLayout(box);
  step_ = new ui::PushButton(ToQString(texts::kStep), box);
  step_->setObjectName(QStringLiteral("Step"));
  step_->setAccessibleDescription(ToQString(texts::kStepDescription));
  stepBack_ = new ui::PushButton(ToQString(texts::kStepBack), box);
  stepBack_->setObjectName(QStringLiteral("StepBack"));
  stepBack_->setAccessibleDescription(ToQString(texts::kStepBackDescription));
  phase_ = new ui::PushButton(ToQString(texts::kPhaseButton), box);
  phase_->setObjectName(QStringLiteral("Phase"));
  phase_->setAccessibleDescription(ToQString(texts::kPhaseDescription));
  run_ = new ui::PushButton(ToQString(texts::kRun), box);
  run_->setObjectName(QStringLiteral("Run"));
  reset_ = new ui::PushButton(ToQString(texts::kReset), box);
  reset_->setObjectName(QStringLiteral("Reset"));
  reset_->setAccessibleDescription(ToQString(texts::kResetDescription));
  speed_ = new SpeedSlider(box);
  speed_->setObjectName(QStringLiteral("Speed"));
  // Set before valueChanged is connected, so the explicit showSpeed() below is what first fills
  // the label.
  speed_->setValue(3);
  speed_->setAccessibleName(ToQString(texts::kSpeedName));
  speed_->setToolTip(ToQString(texts::kSpeedToolTip));
  speedText_ = new QLabel(box);
  auto* speedLabel = new QLabel(ToQString(texts::kSpeedLabel), box);
  speedLabel->setBuddy(speed_);
  column->addWidget(step_);
  column->addWidget(stepBack_);
  column->addWidget(phase_);
  column->addWidget(run_);
  column->addWidget(reset_);
  column->addWidget(speedLabel);
  column->addWidget(speed_);
  column->addWidget(speedText_);
  connect(step_, &QPushButton::clicked, this, &LabWindow::Step);
  connect(phase_, &QPushButton::clicked, this, &LabWindow::StepPhase);
  connect(stepBack_, &QPushButton::clicked, this, &LabWindow::StepBack);
  connect(run_, &QPushButton::clicked, this, &LabWindow::RunOrPause);
  connect(reset_, &QPushButton::clicked, this, &LabWindow::Reset);
  // Ties a key to a slot anywhere in the window. The key calls the slot itself and not the button,
  // so the slot can run while its button is disabled.
  const auto shortcut = [this](const QKeySequence& keys, void (LabWindow::*slot)()) {
    auto* s = new QShortcut(keys, this);
    connect(s, &QShortcut::activated, this, slot);
  };
  shortcut(Qt::Key_F6, &LabWindow::Step);
  shortcut(Qt::Key_F7, &LabWindow::StepPhase);
  shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6), &LabWindow::StepBack);
  shortcut(Qt::Key_F9, &LabWindow::ToggleBoard);
  shortcut(Qt::Key_F8, &LabWindow::StepBoardAlgorithm);
  shortcut(Qt::Key_F5, &LabWindow::RunOrPause);
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_R), &LabWindow::Reset);
  // Faster and slower from anywhere, as a lecturer at the keyboard wants.
  auto* faster = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up), this);
  // The slider keeps its value within its range, so at the fastest end this changes nothing and
  // emits nothing; the same holds for the slower key at the other end.
  connect(faster, &QShortcut::activated, this, [this] { speed_->setValue(speed_->value() + 1); });
  auto* slower = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down), this);
  connect(slower, &QShortcut::activated, this, [this] { speed_->setValue(speed_->value() - 1); });
  const auto showSpeed = [this] {
    const int speed = CyclesPerSecond();
    speedText_->setText(ToQString(SpeedText(speed)));
    speed_->setAccessibleDescription(speedText_->text());
    // Whether events are recorded depends on the speed as well as on the settings. Passing false
    // leaves the log alone unless recording switches on or off.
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
  // Plain text, so that a sign such as < in a figure is shown and not read as markup.
  figures_->setTextFormat(Qt::PlainText);
  figures_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Comes after the interaction flags, as setting those gives the label a focus policy of its own.
  figures_->setFocusPolicy(Qt::TabFocus);
  figures_->setAccessibleDescription(ToQString(texts::kFiguresDescription));
  figures_->setMinimumWidth(250);
  // A line longer than the column (the delay's percentiles) goes on below,
  // never cut.
  figures_->setWordWrap(true);
  column->addWidget(figures_);
  return box;
}

void LabWindow::ConnectSettings() {
  for (const Control control : kControls) {
    QWidget* widget = Widget(control);
    // One handler for lists, whole numbers and decimals: each value arrives as a double. Choose
    // runs first, as an argument, and its result tells SettingsChanged whether there is anything
    // to show.
    const auto chosen = [this, control](double value) {
      SettingsChanged(control, lab_.Choose(control, value));
    };
    if (auto* list = qobject_cast<QComboBox*>(widget)) {
      connect(list, &QComboBox::currentIndexChanged, this, [list, chosen](int index) {
        const int value = list->itemData(index).toInt();
        // A list without a current item reports index -1, whose data reads as 0 and could pass for
        // a real value, so the index is tested too. The item that says a control does not apply
        // carries -1 and is no choice either.
        if (index >= 0 && value >= 0) chosen(value);
      });
    } else if (auto* number = qobject_cast<QDoubleSpinBox*>(widget)) {
      connect(number, &QDoubleSpinBox::valueChanged, this, chosen);
    } else if (auto* whole = qobject_cast<QSpinBox*>(widget)) {
      connect(whole, &QSpinBox::valueChanged, this, chosen);
    } else if (auto* typed = qobject_cast<QLineEdit*>(widget)) {
      // textEdited is emitted for the user's own edits and not for setText, so filling the field
      // from the settings does not come back as a choice.
      connect(typed, &QLineEdit::textEdited, this, [this, control](const QString& text) {
        SettingsChanged(control, lab_.Choose(control, text.toStdString()));
      });
      // While the digits are typed, ShowControls passes over this field; without an argument it
      // writes back the value that the settings hold.
      connect(typed, &QLineEdit::editingFinished, this, [this] { ShowControls(); });
    }
    // A number typed is shown as the core took it once the typing ends.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
      connect(spin, &QAbstractSpinBox::editingFinished, this, [this] { ShowControls(); });
    }
  }
}

int LabWindow::CyclesPerSecond() const {
  return speed_->CyclesPerSecond();
}

void LabWindow::SettingsChanged(Control control, bool changed) {
  // A choice that changed nothing must not clear the log or replace the message.
  if (!changed) return;
  // The control just changed is passed on so that its text is left alone. The others are
  // refreshed, since one choice can alter their items, their range or whether they apply. A run is
  // not stopped by a change.
  ShowControls(Widget(control));
  LogState();
  SayUntilItRuns(ToQString(texts::kSettingsChanged));
  ShowFigures();
  view_->update();
}

bool LabWindow::SavePicture(const QString& path, QString& error) const {
  // A slide: 16:9, captioned with the network's settings and cycle.
  const QSize size(static_cast<int>(kSlideWidth), static_cast<int>(kSlideHeight));
  // Takes the options, text scale and font of the view, so the slide matches the picture on screen
  // in all but its size.
  const draw::Picture slide = SlidePicture(
      lab_.Session(), {0, 0, static_cast<double>(size.width()), static_cast<double>(size.height())},
      view_->Options(), view_->TextScale());
  return WritePictureFile(slide, size, view_->font(), PicturePath(path), error);
}

void LabWindow::Open(const LabScenario& scenario) {
  // Comes first, as what follows reads the new network from lab_. The highlight is dropped because
  // it belonged to the picture before.
  const LabState::Opened opened = lab_.Open(scenario);
  digits_->setChecked(opened.ColourByDigit);
  view_->ClearHighlight();
  ShowControls();
  typed_->setText(ToQString(opened.List));
  LogState();
  if (opened.Verdict) Say(ToQString(*opened.Verdict));
  ShowFigures();
  view_->update();
  // No slice of this opening has been timed yet, so a time left from an earlier one must not set
  // the pace.
  lastSlice_ = 0;
  ShowOpening(false);
  // The panel stays hidden for now: ContinueOpening shows it after the first slice if there is
  // more to do, so a short catch-up does not make it flash.
  if (!lab_.CatchingUp().Done) openingTimer_.start();
}

void LabWindow::Present() {
  // A title bar and borders take about this much beside the window itself.
  constexpr int kFrame = 60;
  const QScreen* screen = this->screen();
  // With the frame, 780 pixels of height and 1310 of width are needed. A screen with 1366 by 768
  // available is too low, so the window opens maximized; one with 1920 by 1040 gets the plain
  // window.
  if (screen != nullptr && (screen->availableSize().height() < 720 + kFrame ||
                            screen->availableSize().width() < 1280 + kFrame / 2)) {
    showMaximized();
  } else {
    show();
  }
}

// Catches up in one go, without returning to the event loop, so the window does not respond
// meanwhile. It works in pieces of 2^20 = 1048576 cycles and passes on a verdict from whichever
// piece yields one.
void LabWindow::FinishOpening() {
  while (!lab_.CatchingUp().Done) {
    const LabState::CaughtUp caught = lab_.CatchUp(std::uint64_t{1} << 20);
    if (caught.Verdict) Say(ToQString(*caught.Verdict));
  }
  // A slice may still be waiting from Open; with the work done it has no purpose.
  openingTimer_.stop();
  ShowOpening(false);
  ShowFigures();
  view_->update();
}

void LabWindow::ContinueOpening() {
  QElapsedTimer slice;
  slice.start();
  // The length of the last slice, in seconds, goes to pace_, which decides how many cycles the
  // next one gets.
  const LabState::CaughtUp caught = lab_.CatchUp(pace_.Next(lastSlice_));

  // Read right after CatchUp, so the time spent on figures and drawing does not count towards the
  // pace.
  lastSlice_ = static_cast<double>(slice.nsecsElapsed()) / 1e9;
  if (caught.Verdict) Say(ToQString(*caught.Verdict));
  ShowFigures();
  view_->update();
  if (caught.Done) {
    // Returning without starting the timer is what ends the chain of slices.
    ShowOpening(false);
    return;
  }
  const QString text = ToQString(CatchingUpText(caught.Reached, caught.Total));
  openingText_->setText(text);
  // In thousandths, in integer arithmetic: 250000 of 1000000 cycles gives 250. The divisor is at
  // least 1, so a total of 0 does not divide by zero.
  openingBar_->setValue(
      static_cast<int>(1000 * caught.Reached / std::max<std::uint64_t>(1, caught.Total)));
  openingBar_->setAccessibleDescription(text);
  ShowOpening(true);
  openingTimer_.start();
}

void LabWindow::ShowOpening(bool shown) {
  opening_->setVisible(shown);
  // Esc belongs to this shortcut just while the panel shows; left enabled, it would take the key
  // away from the picture.
  stopOpeningKey_->setEnabled(shown);
}

void LabWindow::StopOpening() {
  // Read before the stop, so that the message can tell how far the network had come. Nothing is
  // said when the catch-up was already finished.
  const LabState::CaughtUp caught = lab_.CatchingUp();
  lab_.StopCatchingUp();
  ShowOpening(false);
  if (!caught.Done) Say(ToQString(CatchUpStoppedText(caught.Reached, caught.Total)));
}

void LabWindow::Step() {
  // A step by hand pauses the run first, or the next tick would carry the network past the cycle
  // the user wants to see. RunOrPause toggles, hence the test; StepBack, StepPhase and ToggleBoard
  // do the same.
  if (Running()) RunOrPause();
  ForgetStateMessage();
  for (const std::string& line : lab_.StepByHand()) log_->appendPlainText(ToQString(line));
  ShowFigures();
  view_->update();
}

void LabWindow::ToggleBoard() {
  if (Running()) RunOrPause();
  Say(ToQString(lab_.ToggleBoard()));
  // Null when the toggle has closed the board or none was opened; the field then keeps its text.
  if (const HandBoard* board = lab_.Board())
    typed_->setText(ToQString(PermutationText(board->Drawn())));
  ShowFigures();
}

void LabWindow::StepBoardAlgorithm() {
  const LabState::BoardAction step = lab_.StepBoardAlgorithm();
  // The algorithm's lines go to the log here, because ShowBoard shows the sentence and the list
  // but writes no log.
  for (const std::string& line : step.LogLines) log_->appendPlainText(ToQString(line));
  ShowBoard(step);
}

// The shared end of the board actions. The picture gets the board itself through ShowFigures,
// which hands lab_.Board() to the view.
void LabWindow::ShowBoard(const LabState::BoardAction& action) {
  Say(ToQString(action.Said));
  typed_->setText(ToQString(action.List));
  ShowFigures();
}

void LabWindow::StepBack() {
  if (Running()) RunOrPause();
  ForgetStateMessage();
  const LabState::SteppedBack back = lab_.StepBack();
  // When no cycle can be undone, the reason is shown and the log keeps its lines.
  if (!back.Done) {
    SayUntilItRuns(ToQString(back.Said));
    return;
  }
  // The undone cycle's lines are the log's last; each is one block.
  QTextCursor cursor(log_->document());
  cursor.movePosition(QTextCursor::End);
  // Each turn extends the selection over one line and the break before it. With lines a, b, c and
  // two to undo, it runs from the end of c to the end of a, and removing it leaves a alone. At the
  // start of the log it stops, as older lines may have been dropped.
  for (std::size_t i = 0; i < back.LogLinesUndone && !cursor.atStart(); ++i) {
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    if (!cursor.atStart())
      cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
  }
  cursor.removeSelectedText();
  SayUntilItRuns(ToQString(back.Said));
  ShowFigures();
  view_->update();
}

void LabWindow::StepPhase() {
  if (Running()) RunOrPause();
  ForgetStateMessage();
  // The phase shown lives in lab_, and ShowFigures passes it to the view, so it has to be called
  // after this step.
  for (const std::string& line : lab_.StepPhase().Lines) log_->appendPlainText(ToQString(line));
  ShowFigures();
  view_->update();
}

void LabWindow::RunOrPause() {
  if (Running()) {
    // Pausing stops the ticks and nothing else: the network and the message stay as they are.
    timer_.stop();
    run_->setText(ToQString(texts::kRun));
  } else {
    ForgetStateMessage();
    // Both clocks start anew, so the time spent paused is not owed as cycles at the first tick.
    clock_.Start();
    sinceTick_.start();
    // A tick per frame of the screen the window is on.
    const double rate = screen() != nullptr ? screen()->refreshRate() : 60.0;
    // At 60 Hz this is 1000 / 60 = 16.7, rounded to 17 ms; at 240 Hz it is 4 ms. The clamp also
    // keeps a reported rate of 0 from dividing by zero. The rate is read at each start, so a move
    // to another screen counts from the next run.
    timer_.setInterval(static_cast<int>(std::lround(1000.0 / std::clamp(rate, 1.0, 240.0))));
    timer_.start();
    run_->setText(ToQString(texts::kPause));
  }
}

void LabWindow::Reset() {
  // A run is not stopped: with timer_ active, the ticks go on from the reset network.
  lab_.Reset();
  LogState();
  SayUntilItRuns(ToQString(texts::kResetDone));
  ShowFigures();
  view_->update();
}

// A frame's worth of cycles, as the run's clock owes them.
void LabWindow::Tick() {
  // The time that really passed, not the timer's interval, since ticks can come late when drawing
  // takes long.
  const double seconds = static_cast<double>(sinceTick_.nsecsElapsed()) / 1e9;
  sinceTick_.restart();
  const int speed = CyclesPerSecond();
  // A speed of 0 stands for as fast as possible: cycles are run until a share of the tick is used
  // up, and the rest is left for drawing and input.
  if (speed == 0) {
    QElapsedTimer budget;
    budget.start();
    // The interval is in milliseconds and the share is asked for in seconds, then turned into
    // nanoseconds to match nsecsElapsed().
    const auto limit =
        static_cast<qint64>(RunClock::TopSpeedSeconds(timer_.interval() / 1e3) * 1e9);
    do {
      // The clock is read once per batch, not once per cycle, and at least one batch runs however
      // small the budget. The lines that Step returns are not logged at this speed.
      for (int i = 0; i < RunClock::kTopSpeedBatch; ++i) lab_.Step();
    } while (budget.nsecsElapsed() < limit);
  } else {
    // At 100 cycles a second, a tick of 17 ms is worth 1.7 cycles, so the whole number due has to
    // vary from tick to tick.
    const std::uint64_t due = clock_.Due(seconds, speed);
    if (due == 0) return;  // no cycle is due: nothing has changed to draw
    for (std::uint64_t i = 0; i < due; ++i) {
      for (const std::string& line : lab_.Step())
        log_->appendPlainText(QString::fromStdString(line));
    }
  }
  ShowFigures();
  view_->update();
}

void LabWindow::PlaceChosenPermutation() {
  Show(lab_.PlaceChosen(permutations_->currentIndex()));
}

void LabWindow::PlaceTypedPermutation() {
  Show(lab_.PlaceTyped(typed_->text().toStdString()));
}

void LabWindow::Show(const Placement& placement) {
  // A refused placement shows its message and leaves the controls, the log and the typed list
  // alone, so that the user can correct the list.
  if (placement.Placed) {
    ShowControls();
    // The placed list stands in the field, to read, change and place again.
    typed_->setText(ToQString(placement.List));
    // LogState clears the log, so the placement's own line has to be appended after it.
    LogState();
    log_->appendPlainText(ToQString(placement.LogLine));
  }
  Say(ToQString(placement.Message));
  ShowFigures();
  view_->update();
}

// The line's name says what it is; a screen reader hears what it says as
// its description, which Qt announces whenever it changes.
void LabWindow::Say(const QString& text) {
  message_->setText(text);
  message_->setAccessibleDescription(text);
  // A plain message stays until another replaces it. SayUntilItRuns therefore sets the flag after
  // calling Say, not before.
  messageUntilRun_ = false;
}

void LabWindow::SayUntilItRuns(const QString& text) {
  Say(text);
  messageUntilRun_ = true;
}

void LabWindow::ForgetStateMessage() {
  // Removes a remark about the state, such as the one after a reset, once the network moves on. A
  // verdict said with Say stays in view.
  if (messageUntilRun_) Say(QString());
}

// The log starts afresh with every new network, and says when it cannot keep
// up with it.
void LabWindow::LogState() {
  log_->clear();
  // Paired with the forced update below: the notice was cleared with the log and is written again
  // even if recording has not changed.
  recording_ = false;
  UpdateRecording(true);
}

void LabWindow::UpdateRecording(bool fresh) {
  const bool recording = RecordsEvents(lab_.Session().Settings(), CyclesPerSecond());
  // Unless the log is fresh, acts just when recording switches; otherwise every notch of the speed
  // slider would add the same notice again.
  if (!fresh && recording == recording_) return;
  recording_ = recording;
  // The session is told as well, so that it gathers events just while the log takes them.
  lab_.Session().RecordEvents(recording);
  const std::string notice = LogNotice(lab_.Session().Settings(), CyclesPerSecond());
  if (!notice.empty()) log_->appendPlainText(ToQString(notice));
}

void LabWindow::ShowFigures() {
  // A phase shown goes with any other action.
  view_->SetPhase(lab_.Phase());
  // Undoes the button's own toggle if no board was opened, and shows one opened by other means.
  // setChecked does not emit clicked, so ToggleBoard is not called again.
  board_->setChecked(lab_.Board() != nullptr);
  // Which actions apply is the model's to say, and why not.
  const std::pair<LabAction, QPushButton*> buttons[] = {{LabAction::Step, step_},
                                                        {LabAction::StepBack, stepBack_},
                                                        {LabAction::Phase, phase_},
                                                        {LabAction::Run, run_},
                                                        {LabAction::Reset, reset_},
                                                        {LabAction::Board, board_},
                                                        {LabAction::BoardCheck, boardCheck_},
                                                        {LabAction::BoardSolve, boardSolve_},
                                                        {LabAction::BoardStep, boardStep_},
                                                        {LabAction::BoardClear, boardClear_},
                                                        {LabAction::BoardBlocking, boardBlocking_}};
  for (const auto& [action, button] : buttons) {
    const ActionState state = ActionOf(lab_, action);
    button->setEnabled(state.Applies);
    // The reason stands as a tool tip on the button, set afresh each time so that an old one does
    // not linger.
    button->setToolTip(ToQString(state.WhyNot));
  }
  view_->SetBoard(lab_.Board());
  QStringList lines;
  for (const std::string& line : FigureLines(lab_.Session())) lines << ToQString(line);
  figures_->setText(lines.join(QLatin1Char('\n')));
  chart_->Refresh();
  histogram_->update();
}

}  // namespace banyan::lab
