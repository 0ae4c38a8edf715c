#include "ui/unit1.h"

#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStringList>

#include "model/input_box.h"
#include "model/packet.h"
#include "model/run.h"
#include "qt/fonts.h"
#include "qt/push_button.h"
#include "ui/input_combo_box.h"
#include "ui/log_memo.h"
#include "ui/scheme_painter.h"
#include "ui/texts.h"
#include "ui/up_down.h"
#include "ui/window_frame.h"

namespace banyan::ui {
namespace {

// Design sizes, in pixels of the 120-pixels-per-inch design.
constexpr int kClientWidth = 1323;
constexpr int kClientHeight = 655;
constexpr int kWindowLeft = 168;
constexpr int kWindowTop = 156;
constexpr int kPanel1Height = kDesignPanelHeight;
constexpr int kPanel2Width = 505;
constexpr int kStatusBarHeight = 19;
constexpr int kButtonLeft = 928;
constexpr int kButtonWidth = 209;
// Narrow enough for a laptop screen, wide enough that every control of the
// top panel, the two buttons at its right end included, stays in reach; high
// enough that the docked panels never overlap and the log keeps a few lines.
constexpr int kMinimumClientWidth = kButtonLeft + kButtonWidth + 8;
constexpr int kMinimumClientHeight = kPanel1Height + kStatusBarHeight + 136;

const QColor kMoneyGreen(192, 220, 192);

QStringList InputItems() {
  QStringList items;
  for (int n = 0; n < Scheme::kPorts; ++n) items << QString::number(n);
  return items;
}

template <typename Widget>
Widget* Place(Widget* widget, const char* name, QRect geometry) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(geometry);
  return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry,
                  const QFont& font) {
  auto* label = Place(new QLabel(text, parent), name, geometry);
  label->setFont(font);
  // Labels size themselves to their text; a stand-in font may be a little
  // wider than the design's, and a label must never cut its text.
  label->resize(std::max(geometry.width(), label->sizeHint().width()), geometry.height());
  return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text, QRect geometry,
                    const QFont& font) {
  auto* edit = Place(new QLineEdit(text, parent), name, geometry);
  edit->setFont(font);
  return edit;
}

QLineEdit* MakePacketField(QWidget* parent, const char* name, QRect geometry) {
  QLineEdit* field =
      MakeEdit(parent, name, QStringLiteral("00011111111"), geometry, MonoFont(kControlFontPixels));
  field->setReadOnly(true);
  QPalette palette = field->palette();
  palette.setColor(QPalette::Base, kMoneyGreen);
  field->setPalette(palette);
  return field;
}

// Panels and the status bar show the button face, not the window's white.
void UseButtonFace(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// What sets one packet's row apart from the other's: its letter and colour,
// its controls' design names, its initial values and its height.
struct RowDesign {
  const char* letter;
  QColor colour;
  int top;  // of the fields; the labels stand 4 px lower
  const char* letterName;
  const char* inputLabelName;
  const char* inputName;
  int input;
  const char* infoLabelName;
  const char* infoName;
  const char* info;
  const char* packetName;
  const char* outputLabelName;
  const char* outputName;
  int output;
  const char* upDownName;
};

const RowDesign kRowA = {"A",      QColor(0, 128, 0), 44,   "Label4", "Label11", "ComboBoxA", 1,
                         "Label6", "EditInfA",        "11", "EditPA", "Label2",  "EditOutA",  1,
                         "UpDown1"};
const RowDesign kRowB = {"B",      QColor(0, 0, 255), 76,  "Label5", "Label12", "ComboBoxB", 2,
                         "Label7", "EditInfB",        "8", "EditPB", "Label3",  "EditOutB",  5,
                         "UpDown2"};

// One packet's row of controls in the top panel.
struct PacketRow {
  InputComboBox* input;
  QLineEdit* info;
  QLineEdit* packet;
  QLineEdit* output;
  UpDown* upDown;
};

// A label that names the control beside it. On Linux an editable combo box is
// known only by its label, so the label carries the control's full name too.
void Label(QLabel* label, QWidget* control) {
  label->setBuddy(control);
  label->setAccessibleName(control->accessibleName());
}

// Builds a packet's row as the design places it, with the names and
// descriptions a screen reader reads; the packet field is described by the
// packet structure's caption.
PacketRow MakePacketRow(QWidget* panel, const RowDesign& row, QString structure) {
  const QFont regular = SansFont(kControlFontPixels);
  const QFont bold = SansFont(kControlFontPixels, true);
  const int labelTop = row.top + 4;
  const QString letter = QString::fromLatin1(row.letter);
  const QString ofPacket = texts::kOfPacket + letter;
  PacketRow made{};

  QLabel* letterLabel = MakeLabel(panel, row.letterName, letter, {13, labelTop, 13, 20}, bold);
  QPalette letterPalette = letterLabel->palette();
  letterPalette.setColor(QPalette::WindowText, row.colour);
  letterLabel->setPalette(letterPalette);

  QLabel* inputLabel =
      MakeLabel(panel, row.inputLabelName, texts::kInputNumber, {40, labelTop, 99, 20}, regular);
  made.input = Place(new InputComboBox(InputItems(), panel), row.inputName, {152, row.top, 65, 28});
  made.input->setFont(bold);
  made.input->setCurrentIndex(row.input);
  made.input->setAccessibleName(texts::kInputNumber + ofPacket);
  made.input->setAccessibleDescription(texts::kDescribeInput + letter);
  Label(inputLabel, made.input);

  QLabel* infoLabel =
      MakeLabel(panel, row.infoLabelName, texts::kInformation, {240, labelTop, 148, 20}, regular);
  made.info =
      MakeEdit(panel, row.infoName, QString::fromLatin1(row.info), {400, row.top, 41, 28}, bold);
  made.info->setAccessibleName(texts::kInformation + ofPacket);
  made.info->setAccessibleDescription(texts::kDescribeInfo + letter);
  Label(infoLabel, made.info);

  made.packet = MakePacketField(panel, row.packetName, {496, row.top, 137, 28});
  made.packet->setAccessibleName(texts::kPacket + letter);
  made.packet->setAccessibleDescription(structure.replace(QLatin1Char('\n'), QLatin1Char(' ')));

  QLabel* outputLabel = MakeLabel(panel, row.outputLabelName, texts::kOutputNumber,
                                  {688, labelTop, 110, 20}, regular);
  made.output =
      MakeEdit(panel, row.outputName, QString::number(row.output), {816, row.top, 41, 28}, bold);
  const QString outputName = texts::kOutputNumber + ofPacket;
  made.output->setAccessibleName(outputName);
  made.output->setAccessibleDescription(texts::kDescribeOutput + letter);
  Label(outputLabel, made.output);
  made.upDown = Place(new UpDown(made.output, 0, Scheme::kPorts - 1, row.output, panel),
                      row.upDownName, {857, row.top, 40, 28});
  made.upDown->NameButtons(outputName + texts::kStepDown, outputName + texts::kStepUp);
  return made;
}

QFrame* MakePanel(QWidget* parent, const char* name) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(1);
  UseButtonFace(panel);
  return panel;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(texts::kTitle);
  setFont(SansFont(kWindowFontPixels));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  setAutoFillBackground(true);
  move(kWindowLeft, kWindowTop);
  resize(kClientWidth, kClientHeight);
  setMinimumSize(kMinimumClientWidth, kMinimumClientHeight);

  frameNotices_ = std::make_unique<FrameNotices>(*this, [this](FrameNotices::Notices notices) {
    if (notices.configure) answerPending_ = false;
    if (notices.frame && WindowFrameMargins(*this) != frame_) {
      placed_ = false;  // a new frame has to fit the screen again
    }
    RefitUntilPlaced();
  });

  CreateComponents();
  DescribeForScreenReaders();
  SetTabOrder();
  FormCreate();
  ConnectHandlers();
}

TForm1::~TForm1() = default;

void TForm1::CreateComponents() {
  Panel1 = MakePanel(this, "Panel1");
  Panel1->setGeometry(16, 8, 1305, kPanel1Height);
  Panel2 = MakePanel(this, "Panel2");
  Panel2->setGeometry(808, 160, kPanel2Width, 449);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(true);
  UseButtonFace(StatusBar1);

  const QFont bold = SansFont(kControlFontPixels, true);

  Label10 = MakeLabel(Panel1, "Label10", texts::kPacketStructure, {448, 8, 249, 32},
                      SansFont(kWindowFontPixels, true));
  Label10->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

  const PacketRow a = MakePacketRow(Panel1, kRowA, Label10->text());
  ComboBoxA = a.input;
  EditInfA = a.info;
  EditPA = a.packet;
  EditOutA = a.output;
  UpDown1 = a.upDown;
  const PacketRow b = MakePacketRow(Panel1, kRowB, Label10->text());
  ComboBoxB = b.input;
  EditInfB = b.info;
  EditPB = b.packet;
  EditOutB = b.output;
  UpDown2 = b.upDown;

  Button1 = Place(new PushButton(texts::kFormScheme, Panel1), "Button1",
                  {kButtonLeft, 34, kButtonWidth, 29});
  Button3 = Place(new PushButton(texts::kPacketCycle, Panel1), "Button3",
                  {kButtonLeft, 82, kButtonWidth, 29});
  for (QPushButton* button : {Button1, Button3}) {
    button->setFont(bold);
    button->setAutoDefault(false);
  }

  Label8 =
      MakeLabel(Panel2, "Label8", texts::kLogTitle, {8, 8, 74, 16}, SansFont(kWindowFontPixels));
  MemoLog = Place(new LogMemo(Panel2), "MemoLog", {8, 24, 489, 417});
  MemoLog->setFont(SansFont(kControlFontPixels));
}

void TForm1::DescribeForScreenReaders() {
  Button1->setAccessibleDescription(texts::kDescribeFormScheme);
  Button3->setAccessibleDescription(texts::kDescribePacketCycle);
  MemoLog->setAccessibleName(texts::kLogTitle);
  MemoLog->setAccessibleDescription(texts::kDescribeLog);
  Label8->setBuddy(MemoLog);
  setAccessibleDescription(texts::kDescribeScheme);
}

void TForm1::SetTabOrder() {
  QWidget* const order[] = {EditOutA,  EditOutB,  EditInfA, EditInfB, EditPA, EditPB,
                            ComboBoxA, ComboBoxB, Button1,  Button3,  MemoLog};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  setTabOrder(MemoLog, EditOutA);
}

void TForm1::ConnectHandlers() {
  connect(EditOutA, &QLineEdit::textChanged, this, &TForm1::EditOutAChange);
  connect(EditInfA, &QLineEdit::textChanged, this, &TForm1::EditOutAChange);
  connect(EditOutB, &QLineEdit::textChanged, this, &TForm1::EditOutBChange);
  connect(EditInfB, &QLineEdit::textChanged, this, &TForm1::EditOutBChange);
  connect(ComboBoxA, &QComboBox::currentIndexChanged, this, &TForm1::ComboBoxAChange);
  connect(ComboBoxB, &QComboBox::currentIndexChanged, this, &TForm1::ComboBoxBChange);
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  // A packet field's text decides its wires' colour.
  connect(EditPA, &QLineEdit::textChanged, this, qOverload<>(&QWidget::update));
  connect(EditPB, &QLineEdit::textChanged, this, qOverload<>(&QWidget::update));
  // The window has no menu; leaving is a shortcut only, as in every desktop
  // program. Closing the last window ends the program.
  auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
  connect(quit, &QShortcut::activated, this, &QWidget::close);
}

void TForm1::FormCreate() {
  DockPanels();
}

void TForm1::DockPanels() {
  // Panel1 on top across the width, the status bar at the bottom, Panel2 at
  // the right between them; the memo is anchored to all sides of Panel2.
  Panel1->setGeometry(0, 0, width(), kPanel1Height);
  StatusBar1->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
  const int panel2Height = std::max(0, height() - kPanel1Height - kStatusBarHeight);
  Panel2->setGeometry(width() - kPanel2Width, kPanel1Height, kPanel2Width, panel2Height);
  MemoLog->setGeometry(8, 24, kPanel2Width - 16, std::max(0, panel2Height - 32));
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_) {
    shown_ = true;
    RefitUntilPlaced();
    FormShow();
  }
}

void TForm1::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  RefitUntilPlaced();
}

void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A window manager activates a window once it has framed it, and may frame
  // it without moving the client area at all.
  if (event->type() == QEvent::ActivationChange) RefitUntilPlaced();
}

// A window manager adds its frame after the window is shown, and the frame's
// size and the window's place reach the program in steps, some of them
// stale. The window is placed once the frame is known and lies where it
// should by the manager's own answer to the last place asked for.
void TForm1::RefitUntilPlaced() {
  if (!shown_ || placed_) return;
  Refit();
}

void TForm1::Refit() {
  // A manager that frames windows is waited for: a place asked for before
  // the frame is known comes back late, after the right one.
  if (frameNotices_->Listening() && !WindowFrameKnown(*this) && FramingWindowManagerRuns()) return;
  frame_ = WindowFrameMargins(*this);
  if (!FitIntoScreen()) {
    // Only a platform that answers with configure notices can be waited for.
    answerPending_ = frameNotices_->Listening();
  } else if (!answerPending_ && WindowFrameKnown(*this)) {
    placed_ = true;
  }
}

bool TForm1::FitIntoScreen() {
  const QScreen* current = screen();
  if (current == nullptr) return true;
  const QRect area = current->availableGeometry();
  const QMargins margins = WindowFrameMargins(*this);
  const QRect frame = geometry().marginsAdded(margins);
  if (area.contains(frame)) return true;  // the design's place, as designed
  // Shrink only what cannot fit, then move the whole frame inside the area.
  const QSize border(margins.left() + margins.right(), margins.top() + margins.bottom());
  const QSize client = size().boundedTo(area.size() - border).expandedTo(minimumSize());
  const QSize outer = client + border;
  const auto place = [](int at, int length, int start, int room) {
    return length >= room ? start : std::clamp(at, start, start + room - length);
  };
  const QPoint corner(place(frame.x(), outer.width(), area.x(), area.width()),
                      place(frame.y(), outer.height(), area.y(), area.height()));
  // The client area's own geometry, so that the place does not depend on how
  // much of the frame Qt knows.
  const QRect wanted(corner + QPoint(margins.left(), margins.top()), client);
  if (wanted == geometry()) return true;  // as near as this screen allows
  setGeometry(wanted);
  return false;
}

void TForm1::FormShow() {
  EditOutAChange();
  EditOutBChange();
  BuildScheme(scheme_, Panel1->height(), [this](const Rect& area) { RequestClear(area); });
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  DockPanels();
  RefitUntilPlaced();
}

void TForm1::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  SchemePainter schemePainter(painter, font(), EditPA->text().toStdString(),
                              EditPB->text().toStdString());
  schemePainter.DrawScheme(scheme_, Panel1->height());
}

void TForm1::RequestClear(const Rect& area) {
  update(QRect(area.Left, area.Top, area.Right - area.Left, area.Bottom - area.Top));
}

void TForm1::EditOutAChange() {
  EditPA->setText(QString::fromStdString(
      EncodePacket(EditOutA->text().toStdString(), EditInfA->text().toStdString())));
}

void TForm1::EditOutBChange() {
  EditPB->setText(QString::fromStdString(
      EncodePacket(EditOutB->text().toStdString(), EditInfB->text().toStdString())));
}

// The two inputs exclude each other; emptying the other box does not run its
// own handler.
void TForm1::ComboBoxAChange() {
  const QSignalBlocker blocker(ComboBoxB);
  ComboBoxB->setCurrentIndex(OtherInputAfter(ComboBoxA->currentIndex(), ComboBoxB->currentIndex()));
}

void TForm1::ComboBoxBChange() {
  const QSignalBlocker blocker(ComboBoxA);
  ComboBoxA->setCurrentIndex(OtherInputAfter(ComboBoxB->currentIndex(), ComboBoxA->currentIndex()));
}

void TForm1::Button1Click() {
  StartRun(scheme_, Panel1->height(), {ComboBoxA->currentIndex(), EditPA->text().toStdString()},
           {ComboBoxB->currentIndex(), EditPB->text().toStdString()}, *MemoLog,
           [this](const Rect& area) { RequestClear(area); });
  update();
}

void TForm1::Button3Click() {
  StepRun(scheme_, *MemoLog);
  update();
}

}  // namespace banyan::ui
