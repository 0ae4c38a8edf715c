#include "lab/lab_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "lab/cycle_log.h"
#include "lab/network_view.h"
#include "lab/throughput_chart.h"

namespace banyan::lab {
namespace {

// The speeds the slider offers, in cycles per second; 0 is as fast as the
// machine goes.
constexpr int kSpeeds[] = {1, 2, 5, 10, 30, 100, 300, 1000, 10000, 0};
constexpr int kSpeedCount = static_cast<int>(std::size(kSpeeds));
// The fastest a log of every event is kept at: a person reads it, no more.
constexpr int kMaxLoggedSpeed = 100;

QString Percent(double fraction) {
  return QString::number(100.0 * fraction, 'f', 1) + " %";
}

}  // namespace

LabWindow::LabWindow(QWidget* parent) : QWidget(parent), session_(LabSettings{}) {
  setObjectName(QStringLiteral("LabWindow"));
  setWindowTitle(QStringLiteral("Баньян под нагрузкой"));
  view_ = new NetworkView(session_, this);
  view_->setObjectName(QStringLiteral("NetworkView"));
  view_->setAccessibleName(QStringLiteral("Схема сети"));
  view_->setAccessibleDescription(QStringLiteral(
      "Сеть после последнего цикла: провод с пакетом окрашен в цвет выхода, куда пакет идёт; "
      "пакет, ждущий в элементе, отмечен квадратом, потерянный — красным крестом."));

  auto* left = new QVBoxLayout;
  left->addWidget(MakeSettings());
  left->addWidget(MakeFilling());
  auto* logLabel = new QLabel(QStringLiteral("&Журнал:"), this);
  log_ = new QPlainTextEdit(this);
  log_->setObjectName(QStringLiteral("Log"));
  log_->setReadOnly(true);
  log_->setMaximumBlockCount(2000);
  log_->setTabChangesFocus(true);
  log_->setAccessibleName(QStringLiteral("Журнал"));
  log_->setAccessibleDescription(
      QStringLiteral("События каждого цикла для сетей до 8×8, словами основного окна"));
  logLabel->setBuddy(log_);
  left->addWidget(logLabel);
  left->addWidget(log_, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(MakeFigures());
  right->addWidget(MakeControls());
  chart_ = new ThroughputChart(session_, this);
  chart_->setObjectName(QStringLiteral("Chart"));
  right->addWidget(chart_, 1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addWidget(view_, 1);
  layout->addLayout(right);

  timer_.setInterval(16);
  connect(&timer_, &QTimer::timeout, this, &LabWindow::Tick);
  ConnectSettings();
  auto* quit = new QShortcut(QKeySequence::Quit, this);
  quit->setContext(Qt::ApplicationShortcut);
  connect(quit, &QShortcut::activated, this, &QWidget::close);
  resize(1280, 720);
  stages_->setFocus();
  LogState();
  ShowFigures();
}

QWidget* LabWindow::MakeSettings() {
  auto* box = new QGroupBox(QStringLiteral("Сеть"), this);
  auto* form = new QFormLayout(box);
  stages_ = new QSpinBox(box);
  stages_->setObjectName(QStringLiteral("Stages"));
  stages_->setRange(kMinStages, kMaxStages);
  stages_->setValue(3);
  stages_->setAccessibleName(QStringLiteral("Число ступеней"));
  stages_->setAccessibleDescription(QStringLiteral("От 1 до 6 ступеней: сеть от 2×2 до 64×64"));
  form->addRow(QStringLiteral("&Ступеней:"), stages_);
  buffer_ = new QComboBox(box);
  buffer_->setObjectName(QStringLiteral("Buffer"));
  buffer_->addItems(
      {QStringLiteral("на один пакет"), QStringLiteral("нет (проигравший теряется)")});
  buffer_->setAccessibleName(QStringLiteral("Буфер элемента"));
  form->addRow(QStringLiteral("&Буфер:"), buffer_);
  priority_ = new QComboBox(box);
  priority_->setObjectName(QStringLiteral("Priority"));
  priority_->addItems({QStringLiteral("чередующийся"), QStringLiteral("случайный")});
  priority_->setAccessibleName(QStringLiteral("Приоритет при конфликте"));
  form->addRow(QStringLiteral("&Приоритет:"), priority_);
  load_ = new QDoubleSpinBox(box);
  load_->setObjectName(QStringLiteral("Load"));
  load_->setRange(0.0, 1.0);
  load_->setSingleStep(0.05);
  load_->setDecimals(2);
  load_->setValue(0.5);
  load_->setAccessibleName(QStringLiteral("Нагрузка"));
  load_->setAccessibleDescription(
      QStringLiteral("Вероятность, что на вход в цикле поступит пакет, от 0 до 1"));
  form->addRow(QStringLiteral("&Нагрузка p:"), load_);
  pattern_ = new QComboBox(box);
  pattern_->setObjectName(QStringLiteral("Pattern"));
  pattern_->addItems({QStringLiteral("равномерный"), QStringLiteral("перестановка в каждом цикле"),
                      QStringLiteral("горячая точка (выход 0)")});
  pattern_->setAccessibleName(QStringLiteral("Адреса пакетов"));
  form->addRow(QStringLiteral("&Адреса:"), pattern_);
  hotFraction_ = new QDoubleSpinBox(box);
  hotFraction_->setObjectName(QStringLiteral("HotFraction"));
  hotFraction_->setRange(0.0, 1.0);
  hotFraction_->setSingleStep(0.05);
  hotFraction_->setValue(0.1);
  hotFraction_->setAccessibleName(QStringLiteral("Доля пакетов на выход 0"));
  form->addRow(QStringLiteral("&Доля на выход 0:"), hotFraction_);
  seed_ = new QSpinBox(box);
  seed_->setObjectName(QStringLiteral("Seed"));
  seed_->setRange(0, 1'000'000'000);
  seed_->setValue(1);
  seed_->setAccessibleName(QStringLiteral("Начальное число случайного потока"));
  form->addRow(QStringLiteral("&Зерно:"), seed_);
  return box;
}

QWidget* LabWindow::MakeFilling() {
  auto* box = new QGroupBox(QStringLiteral("Перестановка вручную"), this);
  auto* column = new QVBoxLayout(box);
  permutations_ = new QComboBox(box);
  permutations_->setObjectName(QStringLiteral("Permutations"));
  permutations_->addItems({QStringLiteral("тождественная"), QStringLiteral("обращение битов"),
                           QStringLiteral("идеальная тасовка"), QStringLiteral("случайная")});
  permutations_->setAccessibleName(QStringLiteral("Готовая перестановка"));
  auto* placeChosen = new QPushButton(QStringLiteral("По&местить"), box);
  placeChosen->setObjectName(QStringLiteral("PlaceChosen"));
  placeChosen->setAccessibleDescription(
      QStringLiteral("Выключает поток пакетов и ставит по пакету на каждый вход"));
  typed_ = new QLineEdit(box);
  typed_->setObjectName(QStringLiteral("Typed"));
  typed_->setPlaceholderText(QStringLiteral("3 7 0 1 2 4 5 6"));
  typed_->setAccessibleName(QStringLiteral("Перестановка списком"));
  typed_->setAccessibleDescription(
      QStringLiteral("Номера выходов для входов 0, 1, 2 и далее, через пробел или запятую; «-» — "
                     "вход без пакета"));
  auto* placeTyped = new QPushButton(QStringLiteral("Поместить с&писок"), box);
  placeTyped->setObjectName(QStringLiteral("PlaceTyped"));
  auto* chosenRow = new QHBoxLayout;
  chosenRow->addWidget(permutations_, 1);
  chosenRow->addWidget(placeChosen);
  column->addLayout(chosenRow);
  auto* typedLabel = new QLabel(QStringLiteral("&Список выходов:"), box);
  typedLabel->setBuddy(typed_);
  column->addWidget(typedLabel);
  column->addWidget(typed_);
  column->addWidget(placeTyped);
  message_ = new QLabel(box);
  message_->setObjectName(QStringLiteral("Message"));
  message_->setWordWrap(true);
  message_->setMinimumWidth(240);
  message_->setAccessibleName(QStringLiteral("Сообщение"));
  column->addWidget(message_);
  connect(placeChosen, &QPushButton::clicked, this, &LabWindow::PlaceChosenPermutation);
  connect(placeTyped, &QPushButton::clicked, this, &LabWindow::PlaceTypedPermutation);
  connect(typed_, &QLineEdit::returnPressed, this, &LabWindow::PlaceTypedPermutation);
  return box;
}

QWidget* LabWindow::MakeControls() {
  auto* box = new QGroupBox(QStringLiteral("Ход"), this);
  auto* column = new QVBoxLayout(box);
  step_ = new QPushButton(QStringLiteral("&Шаг (F6)"), box);
  step_->setObjectName(QStringLiteral("Step"));
  step_->setAccessibleDescription(QStringLiteral("Один пакетный цикл"));
  run_ = new QPushButton(QStringLiteral("П&уск (F5)"), box);
  run_->setObjectName(QStringLiteral("Run"));
  reset_ = new QPushButton(QStringLiteral("Сб&рос (Ctrl+R)"), box);
  reset_->setObjectName(QStringLiteral("Reset"));
  reset_->setAccessibleDescription(QStringLiteral("Пустая сеть, счётчики и приоритеты сброшены"));
  speed_ = new QSlider(Qt::Horizontal, box);
  speed_->setObjectName(QStringLiteral("Speed"));
  speed_->setRange(0, kSpeedCount - 1);
  speed_->setValue(3);
  speed_->setPageStep(1);
  speed_->setAccessibleName(QStringLiteral("Скорость"));
  speed_->setToolTip(QStringLiteral("Ctrl+↑ быстрее, Ctrl+↓ медленнее"));
  speedText_ = new QLabel(box);
  auto* speedLabel = new QLabel(QStringLiteral("С&корость:"), box);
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
  const auto shortcut = [this](const QKeySequence& keys, void (LabWindow::*slot)()) {
    auto* s = new QShortcut(keys, this);
    connect(s, &QShortcut::activated, this, slot);
  };
  shortcut(Qt::Key_F6, &LabWindow::Step);
  shortcut(Qt::Key_F5, &LabWindow::RunOrPause);
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_R), &LabWindow::Reset);
  // Faster and slower from anywhere, as a lecturer at the keyboard wants.
  auto* faster = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up), this);
  connect(faster, &QShortcut::activated, this, [this] { speed_->setValue(speed_->value() + 1); });
  auto* slower = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down), this);
  connect(slower, &QShortcut::activated, this, [this] { speed_->setValue(speed_->value() - 1); });
  const auto showSpeed = [this] {
    const int speed = CyclesPerSecond();
    speedText_->setText(speed == 0 ? QStringLiteral("как можно быстрее")
                                   : QStringLiteral("%1 цикл./с").arg(speed));
    speed_->setAccessibleDescription(speedText_->text());
    if (log_ != nullptr) UpdateRecording(false);
  };
  connect(speed_, &QSlider::valueChanged, this, showSpeed);
  showSpeed();
  return box;
}

QWidget* LabWindow::MakeFigures() {
  auto* box = new QGroupBox(QStringLiteral("Показатели"), this);
  auto* column = new QVBoxLayout(box);
  figures_ = new QLabel(box);
  figures_->setObjectName(QStringLiteral("Figures"));
  figures_->setTextFormat(Qt::PlainText);
  figures_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  figures_->setFocusPolicy(Qt::TabFocus);
  figures_->setAccessibleDescription(QStringLiteral("Показатели сети с начала счёта"));
  figures_->setMinimumWidth(300);
  column->addWidget(figures_);
  return box;
}

void LabWindow::ConnectSettings() {
  connect(stages_, &QSpinBox::valueChanged, this, &LabWindow::SettingsChanged);
  connect(buffer_, &QComboBox::currentIndexChanged, this, &LabWindow::SettingsChanged);
  connect(priority_, &QComboBox::currentIndexChanged, this, &LabWindow::SettingsChanged);
  connect(load_, &QDoubleSpinBox::valueChanged, this, &LabWindow::SettingsChanged);
  connect(pattern_, &QComboBox::currentIndexChanged, this, &LabWindow::SettingsChanged);
  connect(hotFraction_, &QDoubleSpinBox::valueChanged, this, &LabWindow::SettingsChanged);
  connect(seed_, &QSpinBox::valueChanged, this, &LabWindow::SettingsChanged);
}

int LabWindow::CyclesPerSecond() const {
  return kSpeeds[speed_->value()];
}

LabSettings LabWindow::SettingsFromControls() const {
  LabSettings settings;
  settings.Stages = stages_->value();
  settings.Buffer = buffer_->currentIndex() == 1 ? load::Buffering::None : load::Buffering::Single;
  settings.Priority =
      priority_->currentIndex() == 1 ? load::Contention::Random : load::Contention::Alternate;
  settings.Load = load_->value();
  settings.Pattern.Kind = static_cast<load::TrafficKind>(std::max(0, pattern_->currentIndex()));
  settings.Pattern.HotFraction = hotFraction_->value();
  settings.Seed = static_cast<std::uint64_t>(seed_->value());
  return settings;
}

void LabWindow::SettingsChanged() {
  hotFraction_->setEnabled(pattern_->currentIndex() == 2);
  session_.Change(SettingsFromControls());
  LogState();
  Say(QStringLiteral("Настройки изменены: сеть опустошена, счёт начат заново."));
  ShowFigures();
  view_->update();
}

void LabWindow::Step() {
  if (Running()) RunOrPause();
  session_.Step();
  LogCycle();
  ShowFigures();
  view_->update();
}

void LabWindow::RunOrPause() {
  if (Running()) {
    timer_.stop();
    run_->setText(QStringLiteral("П&уск (F5)"));
  } else {
    owed_ = 0;
    sinceTick_.start();
    // A tick per frame of the screen the window is on.
    const double rate = screen() != nullptr ? screen()->refreshRate() : 60.0;
    timer_.setInterval(static_cast<int>(std::lround(1000.0 / std::clamp(rate, 1.0, 240.0))));
    timer_.start();
    run_->setText(QStringLiteral("П&ауза (F5)"));
  }
}

void LabWindow::Reset() {
  session_.Reset();
  LogState();
  Say(QStringLiteral("Сеть пуста, счётчики и приоритеты сброшены."));
  ShowFigures();
  view_->update();
}

// A frame's worth of cycles: as many as the speed owes since the last tick,
// or, at the top speed, as many as fit in half a frame, so that the window
// draws and answers clicks and keys in the other half.
void LabWindow::Tick() {
  const double seconds = static_cast<double>(sinceTick_.nsecsElapsed()) / 1e9;
  sinceTick_.restart();
  const int speed = CyclesPerSecond();
  if (speed == 0) {
    QElapsedTimer budget;
    budget.start();
    const qint64 half = std::int64_t{timer_.interval()} * 500'000;  // half a frame, in ns
    do {
      for (int i = 0; i < 64; ++i) session_.Step();
    } while (budget.nsecsElapsed() < half);
  } else {
    owed_ = std::min(owed_ + seconds * speed, speed * 0.25 + 1.0);
    while (owed_ >= 1.0) {
      session_.Step();
      LogCycle();
      owed_ -= 1.0;
    }
  }
  ShowFigures();
  view_->update();
}

void LabWindow::PlaceChosenPermutation() {
  const int stages = session_.Settings().Stages;
  switch (permutations_->currentIndex()) {
    case 1:
      Place(BitReversal(stages));
      break;
    case 2:
      Place(PerfectShuffle(stages));
      break;
    case 3:
      Place(RandomPermutation(stages, session_.Settings().Seed + session_.Cycle()));
      break;
    default:
      Place(Identity(stages));
      break;
  }
}

void LabWindow::PlaceTypedPermutation() {
  const ParsedPermutation parsed =
      ParsePermutation(typed_->text().toStdString(), session_.Network().Ports());
  if (!parsed.Value) {
    Say(QString::fromStdString(parsed.Problem) + QStringLiteral(" Сеть не изменена."));
    return;
  }
  Place(*parsed.Value);
}

void LabWindow::Place(const Permutation& permutation) {
  if (session_.Settings().Load > 0) {
    const QSignalBlocker blocker(load_);
    load_->setValue(0.0);
    session_.Change(SettingsFromControls());
  }
  LogState();
  const std::uint32_t placed = session_.PlacePermutation(permutation);
  const bool passes = PassesWithoutConflict(session_.Settings().Stages, permutation);
  QString text =
      passes ? QStringLiteral("Перестановка проходит сеть без единого конфликта.")
             : QStringLiteral("Перестановка блокируется: в пути пакеты спорят за выход элемента.");
  const auto wanted = static_cast<std::uint32_t>(std::count_if(
      permutation.begin(), permutation.end(), [](std::uint32_t d) { return d != kNoPacket; }));
  if (placed < wanted) {
    text += QStringLiteral(" Поставлено пакетов: %1 из %2 (остальные входы заняты).")
                .arg(placed)
                .arg(wanted);
  }
  Say(text);
  ShowFigures();
  view_->update();
}

void LabWindow::Say(const QString& text) {
  message_->setText(text);
}

// The log starts afresh with every new network, and says when it cannot keep
// up with it.
void LabWindow::LogState() {
  log_->clear();
  recording_ = false;
  UpdateRecording(true);
}

void LabWindow::UpdateRecording(bool fresh) {
  const bool small = session_.Settings().Stages <= kMaxLoggedStages;
  const bool recording = small && CyclesPerSecond() != 0 && CyclesPerSecond() <= kMaxLoggedSpeed;
  if (!fresh && recording == recording_) return;
  recording_ = recording;
  session_.RecordEvents(recording);
  if (!small) {
    log_->appendPlainText(QStringLiteral("Журнал ведётся для сетей до 8×8."));
  } else if (!recording) {
    log_->appendPlainText(
        QStringLiteral("Журнал ведётся при скорости до %1 циклов в секунду.").arg(kMaxLoggedSpeed));
  }
}

void LabWindow::LogCycle() {
  if (session_.LastEvents().empty()) return;
  log_->appendPlainText(QString());
  for (const std::string& line : DescribeCycle(session_.LastEvents(), session_.Settings().Stages)) {
    log_->appendPlainText(QString::fromStdString(line));
  }
}

void LabWindow::ShowFigures() {
  const load::Counters& c = session_.Count();
  const LabSettings& settings = session_.Settings();
  const load::MeanAndHalfWidth throughput = session_.Throughput();
  QStringList lines;
  lines << QStringLiteral("Сеть %1×%1, цикл %2").arg(session_.Network().Ports()).arg(c.Cycles);
  lines << QStringLiteral("Поступило: %1").arg(c.Offered);
  lines << QStringLiteral("Отказано (вход занят): %1").arg(c.Refused);
  lines << QStringLiteral("Принято: %1").arg(c.Accepted);
  lines << QStringLiteral("Потеряно в конфликтах: %1").arg(c.Dropped);
  lines << QStringLiteral("Выведено: %1").arg(c.ReadOut);
  QString carried =
      std::isnan(throughput.Mean) ? QStringLiteral("—") : QString::number(throughput.Mean, 'f', 4);
  if (!std::isnan(throughput.HalfWidth)) {
    carried += QStringLiteral(" ± ") + QString::number(throughput.HalfWidth, 'f', 4);
  }
  lines << QStringLiteral("Пропускная способность: %1").arg(carried);
  lines << QStringLiteral("  по Пателю (без буфера): %1")
               .arg(load::PatelThroughput(settings.Stages, settings.Load), 0, 'f', 4);
  lines << QStringLiteral("  коммутатор «каждый с каждым»: %1")
               .arg(load::CrossbarThroughput(settings.Stages, settings.Load), 0, 'f', 4);
  lines << QStringLiteral("Средняя задержка: %1")
               .arg(c.ReadOut == 0 ? QStringLiteral("—")
                                   : QString::number(static_cast<double>(c.DelaySum) /
                                                         static_cast<double>(c.ReadOut),
                                                     'f', 2) +
                                         QStringLiteral(" цикл."));
  lines << QStringLiteral("Заполнение ступеней:");
  const double contacts = static_cast<double>(c.Cycles) * session_.Network().Ports();
  for (std::size_t s = 0; s < c.Occupancy.size(); ++s) {
    lines << QStringLiteral("  %1: %2")
                 .arg(s + 1)
                 .arg(c.Cycles == 0 ? QStringLiteral("—")
                                    : Percent(static_cast<double>(c.Occupancy[s]) / contacts));
  }
  if (const auto cycles = session_.PermutationCycles()) {
    lines << QStringLiteral("Перестановка выведена за %1 цикл.").arg(*cycles);
  } else if (session_.PermutationPending()) {
    lines << QStringLiteral("Перестановка в пути…");
  }
  figures_->setText(lines.join(QLatin1Char('\n')));
  chart_->Refresh();
}

}  // namespace banyan::lab
