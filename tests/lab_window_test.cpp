// banyan-lab's window driven as a person would, and its drawing of a small
// network held against the layout's own coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>

#include "core/lab/lab_controls.h"
#include "core/lab/lab_figures.h"
#include "core/lab/lab_flows.h"
#include "core/lab/lab_texts.h"
#include "core/lab/lectures.h"
#include "core/lab/scenario.h"
#include "core/pictures/network_picture.h"
#include "lab_window/lab_window.h"
#include "lab_window/network_view.h"
#include "lab_window/picture_file.h"
#include "qt/picture_painter.h"
#include "qt/qt_text.h"
#include "tests/counters_helpers.h"

namespace banyan::lab {
namespace {

class LabWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
  }
  template <typename Widget>
  Widget* Find(const char* name) {
    auto* widget = window.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QString Message() { return Find<QLabel>("Message")->text(); }
  QString Figures() { return Find<QLabel>("Figures")->text(); }
  void Press(Qt::Key key) { QTest::keyClick(&window, key); }

  LabWindow window;
};

// A scenario sets the controls and runs: its permutation placed, then its
// cycles, as the page opens the same text.
TEST_F(LabWindowTest, AScenarioSetsTheControlsAndRuns) {
  const ParsedScenario parsed = ParseScenario(
      "view=lab&stages=4&buffer=none&load=0&seed=3&permutation="
      "15,7,11,3,13,5,9,1,14,6,10,2,12,4,8,0&cycle=5");
  ASSERT_TRUE(parsed.Value.has_value()) << parsed.Problem;
  window.Open(std::get<LabScenario>(*parsed.Value));
  EXPECT_EQ(Find<QSpinBox>("Stages")->value(), 4);
  EXPECT_EQ(Find<QComboBox>("Buffer")->currentIndex(), 1);
  EXPECT_EQ(window.Session().Settings().Seed, 3U);
  EXPECT_EQ(window.Session().Cycle(), 5U);
  EXPECT_EQ(Message(), ui::ToQString(texts::kPasses)) << "bit reversal passes";
  EXPECT_TRUE(Figures().contains(QStringLiteral("Перестановка выведена за 5 цикл.")))
      << Figures().toStdString();
}

// The control sequences the page's test drives too, one a line of the
// table shared with it.
std::vector<std::string> ControlSequences() {
  std::ifstream file(std::string(BANYAN_SOURCE_DIR) + "/tests/golden/lab-control-sequences.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

class ControlSequenceTest : public LabWindowTest,
                            public testing::WithParamInterface<std::string> {};

// Each step set in the window's own widget as a user sets it; then the
// scenario the lab stands at and its first 1000 cycles' counters, against a
// lab opened from the scenario the table expects.
TEST_P(ControlSequenceTest, GivesTheSettingsBothSurfacesGive) {
  const std::string& line = GetParam();
  const std::size_t bar = line.find(" | ");
  ASSERT_NE(bar, std::string::npos) << line;
  const std::string expected = line.substr(bar + 3);
  std::istringstream steps(line.substr(0, bar));
  for (std::string step; steps >> step;) {
    const std::size_t equals = step.find('=');
    const std::string key = step.substr(0, equals);
    const std::string typed = step.substr(equals + 1);
    const double value = std::stod(typed);
    const auto control = std::find_if(std::begin(kControls), std::end(kControls),
                                      [&](Control c) { return ControlKey(c) == key; });
    ASSERT_NE(control, std::end(kControls)) << step;
    // The control as a screen reader finds it, by the name the table gives.
    QWidget* widget = nullptr;
    for (QWidget* candidate : window.findChildren<QWidget*>()) {
      if (candidate->accessibleName() == ui::ToQString(ShapeOf(*control).Name)) widget = candidate;
    }
    ASSERT_NE(widget, nullptr) << key;
    if (auto* list = qobject_cast<QComboBox*>(widget)) {
      const int index = list->findData(static_cast<int>(value));
      ASSERT_GE(index, 0) << line << ": " << step;
      list->setCurrentIndex(index);
    } else if (auto* number = qobject_cast<QDoubleSpinBox*>(widget)) {
      number->setValue(value);
    } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
      field->setFocus();
      field->selectAll();
      QTest::keyClicks(field, QString::fromStdString(typed));
    } else {
      qobject_cast<QSpinBox*>(widget)->setValue(static_cast<int>(value));
    }
  }
  EXPECT_EQ(WriteScenario(ScenarioOf(window.Session())), expected);
  const ParsedScenario parsed = ParseScenario(expected);
  ASSERT_TRUE(parsed.Value) << parsed.Problem;
  LabSession reference(std::get<LabScenario>(*parsed.Value).Settings);
  for (int i = 0; i < 1000; ++i) {
    reference.Step();
    Press(Qt::Key_F6);
  }
  testing_support::ExpectSameCounters(window.Session().Count(), reference.Count(), line);
}

INSTANTIATE_TEST_SUITE_P(SharedTable, ControlSequenceTest, testing::ValuesIn(ControlSequences()));

// A number typed key by key, as a person types it, runs as typed: the
// control is not rewritten under the typing. A scenario's value with more
// decimals than the control's own is shown as it runs.
TEST_F(LabWindowTest, ANumberTypedRunsAsTypedAndAScenariosIsShownAsItRuns) {
  auto* load = Find<QDoubleSpinBox>("Load");
  load->setFocus();
  load->selectAll();
  QTest::keyClicks(load, QStringLiteral("0.75"));
  EXPECT_EQ(window.Session().Settings().Load, 0.75) << load->text().toStdString();
  const ParsedScenario parsed = ParseScenario("view=lab&load=0.123&traffic=hotspot&hot=0.3");
  ASSERT_TRUE(parsed.Value.has_value()) << parsed.Problem;
  window.Open(std::get<LabScenario>(*parsed.Value));
  EXPECT_EQ(window.Session().Settings().Load, 0.123);
  EXPECT_EQ(load->text(), QStringLiteral("0.123"));
  EXPECT_EQ(Find<QDoubleSpinBox>("HotFraction")->text(), QStringLiteral("0.30"));
}

// A scenario of more cycles than open at once shows the window first: the
// rest are caught up a slice per turn of the event loop, their progress over
// the picture, and the lab ends where the cycles run straight leave it. Esc
// stops a catching up where it stands, and says so.
TEST_F(LabWindowTest, AScenarioOfManyCyclesCatchesUpWithItsProgressAndStops) {
  LabScenario scenario;
  scenario.Cycle = 200000;
  window.Open(scenario);
  EXPECT_EQ(window.Session().Cycle(), CyclesOpenedAtOnce(scenario.Settings));
  auto* opening = Find<QFrame>("Opening");
  auto* bar = Find<QProgressBar>("OpeningBar");
  std::vector<int> progress;
  while (window.Session().Cycle() < scenario.Cycle) {
    QApplication::processEvents();
    if (opening->isVisible()) progress.push_back(bar->value());
  }
  QApplication::processEvents();
  EXPECT_FALSE(opening->isVisible()) << "gone once done";
  ASSERT_FALSE(progress.empty()) << "its progress was shown";
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  LabSession straight(scenario.Settings);
  for (std::uint64_t i = 0; i < scenario.Cycle; ++i) straight.Step();
  testing_support::ExpectSameCounters(window.Session().Count(), straight.Count(), "caught up");

  scenario.Cycle = kMaxScenarioCycles;
  window.Open(scenario);
  while (!opening->isVisible()) QApplication::processEvents();
  EXPECT_EQ(Find<QLabel>("OpeningText")->text(),
            ui::ToQString(CatchingUpText(window.Session().Cycle(), kMaxScenarioCycles)));
  Press(Qt::Key_Escape);
  const std::uint64_t reached = window.Session().Cycle();
  EXPECT_LT(reached, kMaxScenarioCycles);
  EXPECT_FALSE(opening->isVisible());
  EXPECT_EQ(Message(), ui::ToQString(CatchUpStoppedText(reached, kMaxScenarioCycles)));
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  EXPECT_EQ(window.Session().Cycle(), reached) << "nothing more runs";
  EXPECT_NE(WriteScenario(ScenarioOf(window.Session())).find("cycle=" + std::to_string(reached)),
            std::string::npos)
      << "a link made now opens the cycle reached";
}

// F7 steps a VOQ cycle phase by phase, the picture and the log following,
// and runs the cycle after the last phase; the button is the VOQ's alone.
TEST_F(LabWindowTest, F7StepsAVoqCyclePhaseByPhase) {
  EXPECT_FALSE(Find<QPushButton>("Phase")->isEnabled()) << "a banyan has no phases";
  window.Open(std::get<LabScenario>(
      *ParseScenario("view=lab&fabric=crossbar-voq&buffer=8&load=0.9&cycle=20").Value));
  EXPECT_TRUE(Find<QPushButton>("Phase")->isEnabled());
  auto* view = Find<NetworkView>("NetworkView");
  const std::uint64_t cycle = window.Session().Cycle();
  for (int phase = 0; phase < 3; ++phase) {
    Press(Qt::Key_F7);
    EXPECT_EQ(view->Options().Phase, phase);
  }
  EXPECT_NE(Find<QPlainTextEdit>("Log")->toPlainText().indexOf(QStringLiteral("запрос на выходы")),
            -1);
  EXPECT_EQ(window.Session().Cycle(), cycle);
  Press(Qt::Key_F7);
  EXPECT_EQ(window.Session().Cycle(), cycle + 1);
  EXPECT_FALSE(view->Options().Phase.has_value());
  Press(Qt::Key_F7);
  Press(Qt::Key_F6);
  EXPECT_FALSE(view->Options().Phase.has_value()) << "a step shows no phase";
}

// The colouring by digit opens with a scenario and is saved with it.
TEST_F(LabWindowTest, TheColouringByDigitOpensAndIsSavedWithTheScenario) {
  const ParsedScenario parsed = ParseScenario("view=lab&stages=2&colour=digit");
  ASSERT_TRUE(parsed.Value.has_value()) << parsed.Problem;
  window.Open(std::get<LabScenario>(*parsed.Value));
  EXPECT_EQ(Find<NetworkView>("NetworkView")->Options().Colours, Colouring::NextDigit);
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("scenario.txt"));
  QString error;
  ASSERT_TRUE(window.SaveScenario(path, error)) << error.toStdString();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("&colour=digit&"));
}

// While a fabric takes no buffer, the buffer control is closed and says that
// it does not apply, rather than show a buffer the fabric does not have.
TEST_F(LabWindowTest, AControlAFabricDoesNotTakeSaysSo) {
  auto* fabric = Find<QComboBox>("Fabric");
  auto* buffer = Find<QComboBox>("Buffer");
  auto* wiring = Find<QComboBox>("Wiring");
  fabric->setCurrentIndex(fabric->findData(static_cast<int>(load::FabricKind::Crossbar)));
  EXPECT_FALSE(buffer->isEnabled());
  EXPECT_EQ(buffer->currentText(), ui::ToQString(texts::kNotApplicable));
  EXPECT_EQ(wiring->currentText(), ui::ToQString(texts::kNotApplicable));
  fabric->setCurrentIndex(fabric->findData(static_cast<int>(load::FabricKind::Banyan)));
  EXPECT_TRUE(buffer->isEnabled());
  EXPECT_EQ(buffer->currentText(), ui::ToQString(texts::kBufferSingle));
}

// The chart's ticks stand at values its labels write whole: throughput in
// steps of 0.2 or 0.5 from 0, cycles in whole steps of 1, 2 or 5 times a power of
// ten, at every length of run.
TEST_F(LabWindowTest, TheChartsTicksAreWrittenWhole) {
  auto* chart = Find<QChartView>("Chart")->chart();
  const auto axes = chart->axes();
  ASSERT_EQ(axes.size(), 2);
  for (const int cycles : {1, 3, 7, 40, 130}) {
    while (window.Session().Cycle() < static_cast<std::uint64_t>(cycles)) Press(Qt::Key_F6);
    for (QAbstractAxis* axis : axes) {
      auto* values = qobject_cast<QValueAxis*>(axis);
      ASSERT_NE(values, nullptr);
      ASSERT_EQ(values->tickType(), QValueAxis::TicksDynamic);
      const double step = values->tickInterval();
      if (values->labelFormat() == QStringLiteral("%d")) {
        EXPECT_EQ(step, std::round(step)) << "whole cycles at " << cycles;
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
        EXPECT_TRUE(mantissa == 1 || mantissa == 2 || mantissa == 5) << step;
        EXPECT_LE(values->max() / step, 10.0) << "not crowded";
      } else {
        EXPECT_TRUE(step == 0.2 || step == 0.5) << step;
      }
      EXPECT_EQ(values->tickAnchor(), 0.0);
    }
  }
}

// The window fits a screen of 1024 x 600 with its frame: its columns scroll
// where the screen is too low, and a control that takes the focus is
// scrolled into sight.
TEST_F(LabWindowTest, FitsA1024By600ScreenWithNothingOutOfReach) {
  const QSize least = window.minimumSizeHint();
  EXPECT_LE(least.width(), 1024) << least.width();
  EXPECT_LE(least.height(), 540) << least.height();
  window.resize(1024, 540);
  QApplication::processEvents();
  for (const char* name :
       {"Stages", "Seed", "Typed", "PlaceTyped", "Log", "Step", "Reset", "Speed"}) {
    auto* control = Find<QWidget>(name);
    control->setFocus();
    QApplication::processEvents();
    const QRect shown(control->mapTo(&window, QPoint(0, 0)), control->size());
    EXPECT_TRUE(window.rect().intersects(shown)) << name;
    EXPECT_FALSE(control->visibleRegion().isEmpty()) << name << " is in sight";
  }
}

// The message line has room from the start for the longest verdict, so
// nothing below it moves when a message comes, grows or goes: at the
// window's own size and on a 1024 x 600 screen.
TEST_F(LabWindowTest, AMessageMovesNothingBelowIt) {
  for (const QSize size : {window.size(), QSize(1024, 540)}) {
    window.resize(size);
    QApplication::processEvents();
    auto* log = Find<QWidget>("Log");
    const auto logTop = [&] {
      QApplication::processEvents();
      return log->mapTo(&window, QPoint(0, 0)).y();
    };
    const int before = logTop();
    Find<QPushButton>("Reset")->click();  // a short message
    EXPECT_EQ(logTop(), before) << size.width() << " x " << size.height();
    Find<QSpinBox>("Stages")->setValue(6);
    Find<QDoubleSpinBox>("Load")->setValue(0.5);
    Find<QComboBox>("Permutations")->setCurrentIndex(0);  // the identity blocks the banyan
    Find<QPushButton>("PlaceChosen")->click();
    ASSERT_GT(Message().size(), 100) << Message().toStdString();
    EXPECT_EQ(logTop(), before) << size.width() << " x " << size.height() << ": "
                                << Message().toStdString();
  }
}

// Enter presses the button that has the focus, as Space does.
// A placed permutation stands as a list in the field, which places it again
// with the same verdict; a scenario's permutation too.
TEST_F(LabWindowTest, ThePlacedPermutationIsShownAsAList) {
  Find<QDoubleSpinBox>("Load")->setValue(0.0);
  Find<QComboBox>("Permutations")->setCurrentIndex(1);  // bit reversal
  Find<QPushButton>("PlaceChosen")->click();
  EXPECT_EQ(Find<QLineEdit>("Typed")->text(), QStringLiteral("0 4 2 6 1 5 3 7"));
  const QString verdict = Message();
  Find<QPushButton>("PlaceTyped")->click();
  EXPECT_EQ(Message().toStdString(), verdict.toStdString());
  LabScenario scenario;
  scenario.Placed = Permutation{3, kNoPacket, 0, 1, 2, 4, 5, 6};
  window.Open(scenario);
  EXPECT_EQ(Find<QLineEdit>("Typed")->text(), QStringLiteral("3 - 0 1 2 4 5 6"));
}

// A message about the network as it stands (reset, settings changed) goes
// when it next runs, by hand or by F5; a permutation's verdict stays.
TEST_F(LabWindowTest, AMessageAboutTheEmptyNetworkGoesWhenItRuns) {
  Find<QPushButton>("Reset")->click();
  EXPECT_EQ(Message(), ui::ToQString(texts::kResetDone));
  Press(Qt::Key_F6);
  EXPECT_EQ(Message(), QString());
  Find<QLineEdit>("Seed")->setFocus();
  QTest::keyClick(Find<QLineEdit>("Seed"), Qt::Key_5);
  EXPECT_EQ(Message(), ui::ToQString(texts::kSettingsChanged));
  Press(Qt::Key_F5);
  EXPECT_EQ(Message(), QString()) << "a run makes it old as well";
  Press(Qt::Key_F5);
  Find<QPushButton>("PlaceChosen")->click();
  const QString verdict = Message();
  ASSERT_FALSE(verdict.isEmpty());
  for (int i = 0; i < 3; ++i) Press(Qt::Key_F6);
  EXPECT_EQ(Message(), verdict);
}

// A screen reader hears the window as a frame, as the designed window is,
// not as a filler, and hears the message line's verdict, not only its name.
TEST_F(LabWindowTest, AScreenReaderHearsAFrameAndTheVerdict) {
  QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&window);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->role(), QAccessible::Window);
  Find<QPushButton>("PlaceChosen")->click();
  const QString verdict = Message();
  ASSERT_FALSE(verdict.isEmpty());
  QAccessibleInterface* line = QAccessible::queryAccessibleInterface(Find<QLabel>("Message"));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(QAccessible::Name), ui::ToQString(texts::kMessageName));
  EXPECT_EQ(line->text(QAccessible::Description), verdict);
}

// The speed is heard in cycles per second, and a screen reader that sets a
// value gets the nearest speed the lab has.
TEST_F(LabWindowTest, TheSpeedIsHeardInCyclesPerSecond) {
  QAccessibleInterface* speed = QAccessible::queryAccessibleInterface(Find<QSlider>("Speed"));
  ASSERT_NE(speed, nullptr);
  ASSERT_NE(speed->valueInterface(), nullptr);
  EXPECT_EQ(speed->valueInterface()->currentValue().toInt(), window.CyclesPerSecond());
  EXPECT_EQ(speed->text(QAccessible::Value).toStdString(), SpeedText(window.CyclesPerSecond()));
  speed->valueInterface()->setCurrentValue(90);
  EXPECT_EQ(window.CyclesPerSecond(), 100);
  speed->valueInterface()->setCurrentValue(0);
  EXPECT_EQ(window.CyclesPerSecond(), 0) << "as fast as the machine goes";
  EXPECT_EQ(speed->text(QAccessible::Value), ui::ToQString(texts::kFastest));
}

TEST_F(LabWindowTest, EnterPressesTheFocusedButton) {
  auto* step = Find<QPushButton>("Step");
  step->setFocus();
  QTest::keyClick(step, Qt::Key_Return);
  EXPECT_EQ(window.Session().Cycle(), 1U);
  QTest::keyClick(step, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(window.Session().Cycle(), 2U);
}

// At the top speed the run is not logged, but a step by hand is.
TEST_F(LabWindowTest, AStepByHandIsLoggedAtAnySpeed) {
  Find<QWidget>("Speed")->setFocus();
  QTest::keyClick(Find<QWidget>("Speed"), Qt::Key_End);
  ASSERT_EQ(window.CyclesPerSecond(), 0);
  Press(Qt::Key_F6);
  const QString log = Find<QPlainTextEdit>("Log")->toPlainText();
  EXPECT_TRUE(log.contains(QStringLiteral("Цикл 1: поступило пакетов"))) << log.toStdString();
}

// Shift+F6 goes back a cycle: the log loses that cycle's lines and the
// figures are the cycle before's, and F6 runs the same cycle again.
TEST_F(LabWindowTest, AStepBackTakesTheCyclesLinesOffTheLog) {
  auto* log = Find<QPlainTextEdit>("Log");
  auto* figures = Find<QLabel>("Figures");
  EXPECT_FALSE(Find<QPushButton>("StepBack")->isEnabled()) << "nothing to go back to";
  Press(Qt::Key_F6);
  Press(Qt::Key_F6);
  const QString logAfterTwo = log->toPlainText();
  const QString figuresAfterTwo = figures->text();
  Press(Qt::Key_F6);
  const QString logAfterThree = log->toPlainText();
  ASSERT_NE(logAfterThree, logAfterTwo);
  EXPECT_TRUE(Find<QPushButton>("StepBack")->isEnabled());
  QTest::keyClick(&window, Qt::Key_F6, Qt::ShiftModifier);
  EXPECT_EQ(window.Session().Cycle(), 2U);
  EXPECT_EQ(log->toPlainText(), logAfterTwo);
  EXPECT_EQ(figures->text(), figuresAfterTwo);
  Press(Qt::Key_F6);
  EXPECT_EQ(log->toPlainText(), logAfterThree) << "the same cycle again";
  for (int i = 0; i < 3; ++i) Find<QPushButton>("StepBack")->click();
  EXPECT_EQ(window.Session().Cycle(), 0U);
  EXPECT_FALSE(Find<QPushButton>("StepBack")->isEnabled());
}

// F9 opens the board for routing by hand: a click on an input's number and
// one on an output's make a connection that the list of outputs shows, a
// click on an element turns it, the keyboard does the same, and the check
// names the element at fault.
TEST_F(LabWindowTest, TheBoardIsWorkedByClicksAndKeys) {
  auto* view = Find<NetworkView>("NetworkView");
  auto* typed = Find<QLineEdit>("Typed");
  EXPECT_FALSE(Find<QPushButton>("BoardCheck")->isEnabled());
  Press(Qt::Key_F9);
  EXPECT_TRUE(Find<QPushButton>("Board")->isChecked());
  EXPECT_EQ(Message(), ui::ToQString(texts::kBoardOn));
  const NetworkLayout layout = view->Layout();
  const auto at = [&](const draw::Box& numbers, std::uint32_t port) {
    return QPoint(static_cast<int>(numbers.X + numbers.W / 2),
                  static_cast<int>(layout.PortY(port)));
  };
  QTest::mouseClick(view, Qt::LeftButton, {}, at(layout.Numbers(true), 1));
  QTest::mouseClick(view, Qt::LeftButton, {}, at(layout.Numbers(false), 6));
  EXPECT_EQ(typed->text(), QStringLiteral("- 6 - - - - - -"));
  EXPECT_EQ(Message(), QStringLiteral("Вход 1 → выход 6"));
  // Input 1 enters КЭ11 below; straight, it leaves by output 1's side.
  Find<QPushButton>("BoardCheck")->click();
  EXPECT_TRUE(Message().startsWith(QStringLiteral("Не так: КЭ"))) << Message().toStdString();
  Find<QPushButton>("BoardSolve")->click();
  Find<QPushButton>("BoardCheck")->click();
  EXPECT_EQ(Message(), ui::ToQString(texts::kBoardRight));
  const draw::Box element = layout.Box(1, 0);
  QTest::mouseClick(view, Qt::LeftButton, {},
                    QPoint(static_cast<int>(element.X + element.W / 2),
                           static_cast<int>(element.Y + element.H / 2)));
  EXPECT_TRUE(Message().startsWith(QStringLiteral("КЭ11: "))) << Message().toStdString();
  // By keyboard: Home reaches input 0, Enter chooses it, and on to output 0.
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Home);
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(Message(), QStringLiteral("Вход 0 выбран: теперь его выход"));
  for (int i = 0; i < 8 + 12; ++i) QTest::keyClick(view, Qt::Key_Down);
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(typed->text(), QStringLiteral("0 6 - - - - - -"));
  // F8: the routing one packet at a time, said and logged.
  Press(Qt::Key_F8);
  EXPECT_TRUE(
      Message().startsWith(QStringLiteral("Пакет входа 0 (на выход 0) идёт по цифрам адреса 000")))
      << Message().toStdString();
  EXPECT_TRUE(Find<QPlainTextEdit>("Log")->toPlainText().endsWith(Message()));
  Press(Qt::Key_F9);
  EXPECT_FALSE(Find<QPushButton>("Board")->isChecked());
  EXPECT_FALSE(Find<QPushButton>("BoardCheck")->isEnabled());
}

TEST_F(LabWindowTest, TheHotSpotFractionIsOpenOnlyForHotSpotTraffic) {
  auto* fraction = Find<QWidget>("HotFraction");
  auto* output = Find<QSpinBox>("HotOutput");
  auto* pattern = Find<QComboBox>("Pattern");
  EXPECT_FALSE(fraction->isEnabled()) << "uniform traffic at the start";
  EXPECT_FALSE(output->isEnabled());
  pattern->setCurrentIndex(2);
  EXPECT_TRUE(fraction->isEnabled());
  EXPECT_TRUE(output->isEnabled());
  pattern->setCurrentIndex(1);
  EXPECT_FALSE(fraction->isEnabled());
  EXPECT_FALSE(output->isEnabled());
}

// The hot spot is at the output chosen, one of the network's: its packets
// arrive there, and a smaller network brings the choice within its outputs.
TEST_F(LabWindowTest, TheHotSpotIsAtTheOutputChosen) {
  Find<QSpinBox>("Stages")->setValue(3);
  Find<QComboBox>("Pattern")->setCurrentIndex(2);
  Find<QDoubleSpinBox>("HotFraction")->setValue(1.0);
  Find<QDoubleSpinBox>("Load")->setValue(0.2);
  auto* output = Find<QSpinBox>("HotOutput");
  EXPECT_EQ(output->maximum(), 7);
  output->setValue(5);
  for (int i = 0; i < 200; ++i) Press(Qt::Key_F6);
  // Every packet goes to output 5: it alone reads any out.
  const std::vector<std::uint64_t>& readOuts = window.Session().ReadOutsPerOutput();
  for (std::size_t port = 0; port < readOuts.size(); ++port) {
    if (port == 5) {
      EXPECT_GT(readOuts[port], 0U);
    } else {
      EXPECT_EQ(readOuts[port], 0U) << "output " << port;
    }
  }
  Find<QSpinBox>("Stages")->setValue(2);
  EXPECT_EQ(output->maximum(), 3);
  EXPECT_EQ(output->value(), 3);
}

TEST_F(LabWindowTest, F6StepsAndF5RunsAndPauses) {
  Press(Qt::Key_F6);
  EXPECT_EQ(window.Session().Cycle(), 1U);
  EXPECT_TRUE(Figures().contains(QStringLiteral("цикл 1\n"))) << Figures().toStdString();
  Find<QWidget>("Speed")->setFocus();
  QTest::keyClick(Find<QWidget>("Speed"), Qt::Key_End);
  EXPECT_EQ(window.CyclesPerSecond(), 0) << "the top speed";
  Press(Qt::Key_F5);
  ASSERT_TRUE(window.Running());
  // The run's own timer drives the cycles; the loop only follows them.
  QElapsedTimer waited;
  waited.start();
  while (window.Session().Cycle() < 1000 && waited.elapsed() < 20000) QTest::qWait(10);
  Press(Qt::Key_F5);
  EXPECT_FALSE(window.Running());
  EXPECT_GE(window.Session().Cycle(), 1000U);
  const std::uint64_t paused = window.Session().Cycle();
  QTest::qWait(50);
  EXPECT_EQ(window.Session().Cycle(), paused);
  QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(window.Session().Cycle(), 0U);
  EXPECT_EQ(window.Session().Network().InNetwork(), 0U);
}

// A setting changed while it runs takes effect at once, in an empty network
// whose counting starts again, and the window says so.
TEST_F(LabWindowTest, ASettingChangedWhileRunningRestartsTheCounting) {
  Press(Qt::Key_F5);
  QElapsedTimer waited;
  waited.start();
  while (window.Session().Cycle() < 5 && waited.elapsed() < 20000) QTest::qWait(10);
  Find<QSpinBox>("Stages")->setValue(5);
  EXPECT_TRUE(window.Running());
  EXPECT_EQ(window.Session().Network().Ports(), 32U);
  EXPECT_LE(window.Session().Cycle(), 1U);
  EXPECT_TRUE(Message().contains(QStringLiteral("счёт начат заново")));
  Press(Qt::Key_F5);
}

TEST_F(LabWindowTest, ABadTypedPermutationLeavesTheNetworkAsItWas) {
  for (int i = 0; i < 5; ++i) Press(Qt::Key_F6);
  const std::uint64_t inNetwork = window.Session().Network().InNetwork();
  const std::uint64_t offered = window.Session().Count().Offered;
  auto* typed = Find<QLineEdit>("Typed");
  typed->setFocus();
  QTest::keyClicks(typed, QStringLiteral("3 7 0 1 2 4 5"));
  QTest::keyClick(typed, Qt::Key_Return);
  EXPECT_EQ(Message(), QStringLiteral("Нужно 8 номеров выходов, по одному на вход, а введено 7. "
                                      "Сеть не изменена."));
  EXPECT_EQ(window.Session().Network().InNetwork(), inNetwork);
  EXPECT_EQ(window.Session().Count().Offered, offered);
  EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>("Load")->value(), 0.5) << "the traffic stays on";
}

// Bit reversal passes the 8x8 banyan: placed with the traffic switched off,
// its eight packets are read out after four cycles.
TEST_F(LabWindowTest, APermutationThatPassesIsReadOutInNPlusOneCycles) {
  Find<QComboBox>("Permutations")->setCurrentIndex(1);
  QTest::mouseClick(Find<QPushButton>("PlaceChosen"), Qt::LeftButton);
  // The traffic was on: the verdict says it was turned off.
  EXPECT_EQ(Message(),
            ui::ToQString(std::string(texts::kPasses) + std::string(texts::kTrafficTurnedOff)));
  EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>("Load")->value(), 0.0);
  EXPECT_EQ(window.Session().Network().InNetwork(), 8U);
  for (int i = 0; i < 4; ++i) Press(Qt::Key_F6);
  EXPECT_TRUE(Figures().contains(QStringLiteral("Перестановка выведена за 4 цикл.")))
      << Figures().toStdString();
  EXPECT_EQ(window.Session().Count().ReadOut, 8U);
}

// What the teacher saves opens again as it was: a fabric of the textbook's,
// a permutation placed and cycles after it, in a window of its own.
TEST_F(LabWindowTest, ASavedScenarioOpensAsItWasSaved) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  Find<QComboBox>("Fabric")->setCurrentIndex(static_cast<int>(load::FabricKind::BatcherBanyan));
  Find<QComboBox>("Radix")->setCurrentIndex(1);  // 4x4
  Find<QSpinBox>("Stages")->setValue(2);
  Find<QComboBox>("Permutations")->setCurrentIndex(3);  // random
  QTest::mouseClick(Find<QPushButton>("PlaceChosen"), Qt::LeftButton);
  for (int i = 0; i < 3; ++i) Press(Qt::Key_F6);
  const QString path = folder.filePath(QStringLiteral("lecture.txt"));
  QString error;
  ASSERT_TRUE(window.SaveScenario(path, error)) << error.toStdString();

  LabWindow again;
  ASSERT_TRUE(again.OpenScenarioFile(path, error)) << error.toStdString();
  const LabSettings& s = again.Session().Settings();
  EXPECT_EQ(s.Fabric, load::FabricKind::BatcherBanyan);
  EXPECT_EQ(s.Radix, 4);
  EXPECT_EQ(again.Session().Placed(), window.Session().Placed());
  EXPECT_EQ(again.Session().Cycle(), 3U);
  EXPECT_EQ(again.Session().Count().ReadOut, window.Session().Count().ReadOut);
  EXPECT_EQ(again.findChild<QComboBox*>(QStringLiteral("Radix"))->currentData().toInt(), 4);

  // A file that is not a lab's scenario leaves the lab as it was.
  const QString exercise = folder.filePath(QStringLiteral("exercise.txt"));
  ASSERT_TRUE(WriteTextFile(exercise, "view=exercise", error));
  EXPECT_FALSE(again.OpenScenarioFile(exercise, error));
  EXPECT_EQ(error, ui::ToQString(texts::kNotLabScenario));
  EXPECT_EQ(again.Session().Cycle(), 3U);
  EXPECT_FALSE(again.OpenScenarioFile(folder.filePath(QStringLiteral("none.txt")), error));
}

// A lecture from the menu sets the window for it: the omega network's
// controls, and the identity's verdict that it passes.
TEST_F(LabWindowTest, ALectureSetsTheWindowForIt) {
  for (std::size_t i = 0; i < std::size(kLectures); ++i) {
    window.OpenLecture(i);
    const ParsedScenario parsed = ParseScenario(kLectures[i].Scenario);
    const auto& lecture = std::get<LabScenario>(*parsed.Value);
    // The settings as a session takes them: a fabric's own buffer.
    LabScenario expected;
    expected.Settings = LabSession(lecture.Settings).Settings();
    expected.Placed = lecture.Placed;
    expected.Cycle = lecture.Cycle;  // a lecture may open a cycle in
    EXPECT_EQ(WriteScenario(expected), WriteScenario(ScenarioOf(window.Session())))
        << kLectures[i].Title;
    if (kLectures[i].Title.find("омега") != std::string_view::npos) {
      EXPECT_EQ(Find<QComboBox>("Wiring")->currentIndex(), static_cast<int>(load::Wiring::Omega));
      EXPECT_EQ(Message(), ui::ToQString(texts::kPasses));
    }
  }
  const QList<QAction*> lectureMenu = window.findChildren<QMenu*>().at(1)->actions();
  EXPECT_EQ(lectureMenu.size(), static_cast<qsizetype>(std::size(kLectures)));
}

// Every export writes its file: the picture and the chart as PNG and SVG,
// the figures and the history as CSV, the log as text; an unwritable path
// says why and writes nothing.
TEST_F(LabWindowTest, EveryExportWritesItsFile) {
  for (int i = 0; i < 30; ++i) Press(Qt::Key_F6);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const auto read = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  QString error;
  for (const char* name : {"network.png", "network.svg"}) {
    const QString path = folder.filePath(QString::fromLatin1(name));
    ASSERT_TRUE(window.SavePicture(path, error)) << error.toStdString();
    EXPECT_GT(read(path).size(), 1000);
  }
  const QString chartSvg = folder.filePath(QStringLiteral("chart.svg"));
  ASSERT_TRUE(window.SaveChart(chartSvg, error)) << error.toStdString();
  EXPECT_TRUE(read(chartSvg).contains("<svg"));
  const QString chartPng = folder.filePath(QStringLiteral("chart"));
  ASSERT_TRUE(window.SaveChart(chartPng, error));
  EXPECT_TRUE(read(chartPng + QStringLiteral(".png")).startsWith("\x89PNG")) << "a PNG by default";
  const QImage chart(chartPng + QStringLiteral(".png"));
  EXPECT_EQ(chart.size(), QSize(3200, 1800)) << "a slide, 16:9, at twice the pixels";
  const QString figures = folder.filePath(QStringLiteral("figures.csv"));
  ASSERT_TRUE(window.SaveFigures(figures, error));
  EXPECT_TRUE(read(figures).contains("\ncycles,30\n")) << read(figures).toStdString();
  const QString history = folder.filePath(QStringLiteral("history.csv"));
  ASSERT_TRUE(window.SaveHistory(history, error));
  EXPECT_TRUE(read(history).startsWith("cycle,throughput\n"));
  EXPECT_TRUE(read(history).contains("\n30,"));
  const QString log = folder.filePath(QStringLiteral("log.txt"));
  ASSERT_TRUE(window.SaveLog(log, error));
  EXPECT_EQ(QString::fromUtf8(read(log)).trimmed(),
            Find<QPlainTextEdit>("Log")->toPlainText().trimmed());
  EXPECT_TRUE(QString::fromUtf8(read(log)).contains(QStringLiteral("Цикл 30:")));

  const QString nowhere = folder.filePath(QStringLiteral("no/such/folder/figures.csv"));
  EXPECT_FALSE(window.SaveFigures(nowhere, error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(nowhere));
}

// For a projector everything grows together: the panels' text, the
// picture's and the chart's; Ctrl+0 brings the designed size back.
TEST_F(LabWindowTest, ZoomMakesThePictureLargerAndTakesNoRoomFromIt) {
  const double figures = QFontInfo(Find<QLabel>("Figures")->font()).pixelSize();
  const auto* view = Find<NetworkView>("NetworkView");
  const int width = view->width();
  const double pictureBefore = view->Layout().FontPixels();
  QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
  QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(window.ZoomFactor(), 1.5);
  EXPECT_DOUBLE_EQ(view->Layout().FontPixels(), pictureBefore * 1.5) << "8 ports have room";
  EXPECT_EQ(view->width(), width) << "the columns took nothing from the picture";
  EXPECT_EQ(QFontInfo(Find<QLabel>("Figures")->font()).pixelSize(), figures);
  // The legend (F1) is zoomed too, and scrolls where it outgrows the screen.
  double legendPixels = 0;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    legendPixels = QFontInfo(dialog->font()).pixelSize();
    EXPECT_NE(dialog->findChild<QScrollArea*>(QStringLiteral("Legend")), nullptr);
    dialog->close();
  });
  Press(Qt::Key_F1);
  EXPECT_NEAR(legendPixels, figures * 1.5, 1.5);
  QApplication::setActiveWindow(&window);
  // F11 gives the picture the window's whole width, F11 again the columns back.
  Press(Qt::Key_F11);
  QApplication::processEvents();
  EXPECT_GT(view->width(), width * 3 / 2) << "the picture alone";
  EXPECT_FALSE(Find<QLabel>("Figures")->isVisibleTo(&window));
  Press(Qt::Key_F11);
  QApplication::processEvents();
  EXPECT_EQ(view->width(), width);
  // 64 ports have no room for larger type: it stays within a port's lane.
  window.Open(std::get<LabScenario>(*ParseScenario("view=lab&stages=6").Value));
  for (int i = 0; i < 4; ++i) QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(window.ZoomFactor(), 2.5);
  EXPECT_LE(view->Layout().FontPixels(), view->Layout().Pitch());
  QTest::keyClick(&window, Qt::Key_0, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(window.ZoomFactor(), 1.0);
}

// Pointing at a packet tells its way; clicking it highlights its
// destination's packets, clicking it again shows them all.
TEST_F(LabWindowTest, PointingAtAPacketTellsItsWayAndAClickHighlightsItsDestination) {
  for (int i = 0; i < 5; ++i) Press(Qt::Key_F6);
  auto* view = Find<NetworkView>("NetworkView");
  std::vector<PacketSpot> spots;
  NetworkPicture(window.Session(), view->Layout(), view->Options(), &spots);
  ASSERT_FALSE(spots.empty());
  const QPoint at(static_cast<int>(spots[0].Area.X + spots[0].Area.W / 2),
                  static_cast<int>(spots[0].Area.Y + spots[0].Area.H / 2));
  EXPECT_EQ(view->TextAt(at).toStdString(),
            DescribePacket(window.Session(), view->Layout(), spots[0]));
  EXPECT_TRUE(view->TextAt(QPoint(1, 1)).isEmpty());
  QTest::mouseClick(view, Qt::LeftButton, {}, at);
  EXPECT_EQ(view->Options().Highlight, load::Destination(spots[0].Packet));
  QTest::mouseClick(view, Qt::LeftButton, {}, at);
  EXPECT_FALSE(view->Options().Highlight.has_value());
  // A scenario opened starts afresh: no highlight, and no list of outputs
  // beside a network it was not placed on.
  QTest::mouseClick(view, Qt::LeftButton, {}, at);
  ASSERT_TRUE(view->Options().Highlight.has_value());
  auto* typed = Find<QLineEdit>("Typed");
  const ParsedScenario placed = ParseScenario("view=lab&load=0&permutation=7,6,5,4,3,2,1,0");
  ASSERT_TRUE(placed.Value.has_value()) << placed.Problem;
  window.Open(std::get<LabScenario>(*placed.Value));
  EXPECT_FALSE(view->Options().Highlight.has_value());
  EXPECT_EQ(typed->text(), QStringLiteral("7 6 5 4 3 2 1 0"));
  const ParsedScenario none = ParseScenario("view=lab&stages=4&load=0.5");
  ASSERT_TRUE(none.Value.has_value()) << none.Problem;
  window.Open(std::get<LabScenario>(*none.Value));
  EXPECT_EQ(typed->text(), QString());
}

// The picture answers the keyboard as it answers the mouse: the arrows step
// from packet to packet in reading order, each told as the picture's
// accessible description in the inspector's words, Enter highlights its
// destination, Escape lets go.
TEST_F(LabWindowTest, ThePicturesPacketsAreReachedToldAndHighlightedByKeyboard) {
  for (int i = 0; i < 5; ++i) Press(Qt::Key_F6);
  auto* view = Find<NetworkView>("NetworkView");
  EXPECT_EQ(view->focusPolicy(), Qt::StrongFocus);
  std::vector<PacketSpot> spots;
  NetworkPicture(window.Session(), view->Layout(), view->Options(), &spots);
  ASSERT_GT(spots.size(), 1U);
  const std::vector<PacketSpot> ordered = InReadingOrder(spots);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_EQ(view->Options().Focus, 0U);
  EXPECT_EQ(view->accessibleDescription().toStdString(),
            DescribePacket(window.Session(), view->Layout(), ordered[0]));
  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_EQ(view->accessibleDescription().toStdString(),
            DescribePacket(window.Session(), view->Layout(), ordered[1]));
  QTest::keyClick(view, Qt::Key_Left);
  QTest::keyClick(view, Qt::Key_Left);
  EXPECT_EQ(view->Options().Focus, spots.size() - 1) << "round from the first to the last";
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(view->Options().Highlight, load::Destination(ordered.back().Packet));
  QTest::keyClick(view, Qt::Key_Escape);
  EXPECT_FALSE(view->Options().Highlight.has_value());
  EXPECT_FALSE(view->Options().Focus.has_value());
}

// The destination colours, worked out without the toolkit, are the toolkit's
// own conversion of the same hues, for every size the lab draws.
TEST(NetworkPainterTest, DestinationColoursAreTheToolkitsHsvColours) {
  for (int stages = kMinStages; stages <= kMaxStages; ++stages) {
    const std::uint32_t ports = 1U << stages;
    for (std::uint32_t output = 0; output < ports; ++output) {
      const double hue = std::fmod(output * 137.50776 + 10.0, 360.0);
      const QColor qt = QColor::fromHsv(static_cast<int>(hue), 230, ports <= 8 ? 190 : 175);
      const draw::Color ours = DestinationColor(output, ports);
      EXPECT_EQ(qRgb(ours.R, ours.G, ours.B), qt.rgb()) << output << " of " << ports;
    }
  }
}

// One packet in a 4x4 network, drawn: its wire in its destination's colour,
// the empty ones black, its place in the element marked, at the layout's
// coordinates.
TEST(NetworkPainterTest, APacketsWireAndMarkAreInItsDestinationsColour) {
  LabSettings settings;
  settings.Stages = 2;
  settings.Load = 0;
  LabSession session(settings);
  ASSERT_TRUE(session.PlacePacket(0, 3));
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  const NetworkLayout layout(2, {0, 0, 400, 300});
  const auto pixel = [&](double x, double y) {
    return image.pixel(static_cast<int>(x), static_cast<int>(y)) & 0xffffffU;
  };
  {
    QPainter painter(&image);
    ui::PaintPicture(painter, NetworkPicture(session, layout), painter.font());
  }
  const draw::Color key = DestinationColor(3, 4);
  const QRgb colour = qRgb(key.R, key.G, key.B) & 0xffffffU;
  const QRgb black = 0;
  const double stubX = (layout.InputX() + layout.Box(1, 0).X) / 2;
  // Placed by hand, it crossed no wire in the last cycle: the wires stay
  // black, as the legend says, and its mark is in its colour.
  EXPECT_EQ(pixel(stubX, layout.PortY(0)), black) << "placed, it came by no wire";
  EXPECT_EQ(pixel(stubX, layout.PortY(1)), black) << "input 1 is empty";
  EXPECT_EQ(pixel(layout.Box(1, 0).X + 3, layout.PortY(0)), colour) << "waiting at In0";

  session.Step();  // through stage 1, by Out1 for its first bit is 1
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    ui::PaintPicture(painter, NetworkPicture(session, layout), painter.font());
  }
  EXPECT_EQ(pixel(stubX, layout.PortY(0)), black) << "it left input 0";
  const std::uint32_t next = session.Network().NextInput(1, 1);
  const double fromX = layout.Box(1, 0).X + layout.Box(1, 0).W;
  const double toX = layout.Box(2, next / 2).X;
  const double midY = (layout.PortY(1) + layout.PortY(next)) / 2;
  // A slanted wire is smoothed at its edges, not at its middle by much.
  const QRgb onWire = pixel((fromX + toX) / 2, midY);
  EXPECT_NEAR(qRed(onWire), qRed(colour), 8) << "on the wire to stage 2";
  EXPECT_NEAR(qGreen(onWire), qGreen(colour), 8);
  EXPECT_NEAR(qBlue(onWire), qBlue(colour), 8);
  EXPECT_TRUE(session.Element(1, 0).Crossed) << "In0 to Out1";
}

}  // namespace
}  // namespace banyan::lab
