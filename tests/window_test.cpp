// The main window driven as a person would: keys and clicks on its controls.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include "model/messages.h"
#include "model/packet.h"
#include "qt/application.h"
#include "tests/window_fixture.h"
#include "ui/log_memo.h"
#include "ui/texts.h"
#include "ui/unit1.h"
#include "ui/up_down.h"

namespace banyan::ui {
namespace {

// Drives the main window with simulated keys and mouse clicks and checks what a person would see:
// the fields, the input boxes, the log, the painted wires and the network behind them. The fixture
// makes a new shown and active form for every test, so each one starts from the design values. The
// usual path is to fill in the fields, press Button1 to build the scheme and place the packets,
// press Button3 once per cycle, then compare the log and form.Network() with the expected state.
// The helpers reach controls by their design names, so a renamed control fails its tests. The icon
// test needs no window and stands outside the fixture.
class WindowTest : public testing_support::WindowFixture {
 protected:
  // The name must be that of an existing edit, since the pointer found is dereferenced at once.
  QString Text(const char* editName) { return Find<QLineEdit>(editName)->text(); }
  QComboBox* Combo(const char* name) { return Find<QComboBox>(name); }
  QStringList Log() { return Find<LogMemo>("MemoLog")->Lines(); }

  // Replaces an edit's whole text by typing, as a person does.
  void TypeInto(const char* editName, const QString& text) {
    auto* edit = Find<QLineEdit>(editName);
    edit->setFocus();
    edit->selectAll();
    // The old text goes in a step of its own, so the window passes through an empty field before
    // the new characters arrive one by one.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }

  void Click(const char* buttonName) {
    // The click is delivered before this returns, so a test may check the log or the network on
    // its next line.
    QTest::mouseClick(Find<QPushButton>(buttonName), Qt::LeftButton);
  }

  void ClickArrow(const char* upDownName, Qt::ArrowType arrow) {
    // The arrow buttons are told apart by the way they point, not by a name. Left steps down and
    // right steps up.
    for (QToolButton* button : Find<UpDown>(upDownName)->findChildren<QToolButton*>()) {
      if (button->arrowType() == arrow) QTest::mouseClick(button, Qt::LeftButton);
    }
  }

  static QString Qs(const std::string& text) { return QString::fromStdString(text); }
};

TEST_F(WindowTest, StartsWithTheDesignValues) {
  EXPECT_EQ(form.windowTitle(), texts::kTitle);
  EXPECT_EQ(form.size(), QSize(1323, 655));
  // A packet's text is three bits of output number, then eight of information: 001 is output 1 and
  // 00001011 is 11.
  EXPECT_EQ(Text("EditPA"), "00100001011");
  // Likewise 101 is output 5 and 00001000 is 8.
  EXPECT_EQ(Text("EditPB"), "10100001000");
  EXPECT_EQ(Combo("ComboBoxA")->currentIndex(), 1);
  EXPECT_EQ(Combo("ComboBoxA")->currentText(), "1");
  EXPECT_EQ(Combo("ComboBoxB")->currentIndex(), 2);
  EXPECT_EQ(Combo("ComboBoxB")->currentText(), "2");
  EXPECT_TRUE(Log().isEmpty());
  EXPECT_TRUE(Find<QLineEdit>("EditPA")->isReadOnly());
  EXPECT_TRUE(Find<QLineEdit>("EditPB")->isReadOnly());
  // The network's elements exist from the start, but packets enter it only with a build.
  EXPECT_FALSE(HoldsPacket(form.Network()));
  EXPECT_EQ(form.Network()(1, 1).Y, 185) << "built below the 145 px top panel";
}

TEST_F(WindowTest, PanelsAreDockedAndFollowResizing) {
  // The heights add up to the form's: 145 + 491 + 19 = 655. Panel2 keeps its width of 505 at the
  // right edge, so its left is 1323 - 505 = 818.
  EXPECT_EQ(Find<QFrame>("Panel1")->geometry(), QRect(0, 0, 1323, 145));
  EXPECT_EQ(Find<QStatusBar>("StatusBar1")->geometry(), QRect(0, 636, 1323, 19));
  EXPECT_EQ(Find<QFrame>("Panel2")->geometry(), QRect(818, 145, 505, 491));
  // These coordinates are relative to Panel2. The log keeps 8 px free below it: 491 - 24 - 459 =
  // 8.
  EXPECT_EQ(Find<LogMemo>("MemoLog")->geometry(), QRect(8, 24, 489, 459));
  form.resize(1600, 900);
  EXPECT_EQ(Find<QFrame>("Panel1")->geometry(), QRect(0, 0, 1600, 145));
  EXPECT_EQ(Find<QStatusBar>("StatusBar1")->geometry(), QRect(0, 881, 1600, 19));
  // The new place follows from the same sums: 1600 - 505 = 1095 and 900 - 145 - 19 = 736. The log
  // then gets 736 - 24 - 8 = 704.
  EXPECT_EQ(Find<QFrame>("Panel2")->geometry(), QRect(1095, 145, 505, 736));
  EXPECT_EQ(Find<LogMemo>("MemoLog")->geometry(), QRect(8, 24, 489, 704));
}

TEST_F(WindowTest, TypingReEncodesThePacket) {
  // Three bits hold 0 to 7, so 9 has no code and gives three question marks, while the information
  // bits stay as they were.
  TypeInto("EditOutA", "9");
  EXPECT_EQ(Text("EditPA"), "???00001011");
  TypeInto("EditOutA", "6");
  // The dollar sign marks a hexadecimal number: $FF is 255, eight ones, after 110 for output 6.
  TypeInto("EditInfA", "$FF");
  EXPECT_EQ(Text("EditPA"), "11011111111");
  // Without the dollar sign these letters are no number, so all eight information bits become
  // question marks.
  TypeInto("EditInfB", "abc");
  EXPECT_EQ(Text("EditPB"), "101????????");
  EXPECT_EQ(Text("EditPA"), "11011111111") << "B's fields leave A alone";
}

TEST_F(WindowTest, ChoosingTheOtherPacketsInputEmptiesTheOtherBox) {
  QComboBox* a = Combo("ComboBoxA");
  QComboBox* b = Combo("ComboBoxB");
  a->setFocus();
  // Input 2 is B's choice at the start, so A takes it over here.
  QTest::keyClick(a, Qt::Key_2);
  EXPECT_EQ(a->currentIndex(), 2);
  EXPECT_EQ(a->currentText(), "2");
  EXPECT_EQ(b->currentIndex(), -1);
  EXPECT_EQ(b->currentText(), "");

  Click("Button1");
  // A's packet stands at input 2, and B, left without an input, is placed nowhere.
  EXPECT_EQ(form.Network().Input(2).Packet, "00100001011");
  for (int n : {0, 1, 3, 4, 5, 6, 7}) EXPECT_TRUE(form.Network().Input(n).Packet.empty()) << n;
}

TEST_F(WindowTest, TypingSelectsItemsAndIgnoresOtherCharacters) {
  QComboBox* a = Combo("ComboBoxA");
  a->setFocus();
  QTest::keyClick(a, Qt::Key_7);
  EXPECT_EQ(a->currentIndex(), 7);
  // Neither character names an input from 0 to 7, so the earlier choice has to survive both.
  QTest::keyClicks(a, "9x");
  EXPECT_EQ(a->currentIndex(), 7);
  EXPECT_EQ(a->currentText(), "7");
  // An editable combo box in Qt adds its text as a new item on Enter unless told otherwise. The
  // list must keep its eight inputs.
  QTest::keyClick(a, Qt::Key_Return);
  EXPECT_EQ(a->count(), 8) << "Enter adds no item";
}

// However the box's text changes (Ctrl+X, or a screen reader or on-screen
// keyboard setting it), the chosen input follows it, and so does the other
// box's exclusion.
TEST_F(WindowTest, TheChosenInputFollowsTheBoxTextHoweverItChanges) {
  QComboBox* a = Combo("ComboBoxA");
  QComboBox* b = Combo("ComboBoxB");
  // Setting the text directly sends no key event and no textEdited signal, so a window that
  // listened to those alone would miss this change.
  a->lineEdit()->setText("5");
  EXPECT_EQ(a->currentIndex(), 5);
  b->lineEdit()->setText("5");
  EXPECT_EQ(b->currentIndex(), 5);
  EXPECT_EQ(a->currentIndex(), -1) << "the inputs still exclude each other";
  b->setFocus();
  b->lineEdit()->selectAll();
  QTest::keyClick(b->lineEdit(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(b->currentText(), "");
  EXPECT_EQ(b->currentIndex(), -1);
  Click("Button1");
  // A lost its input to B and B's was cut, so neither packet has a place to go.
  EXPECT_FALSE(HoldsPacket(form.Network()));
}

TEST_F(WindowTest, BackspaceLeavesBothBoxesEmptyAndBuildPlacesNothing) {
  for (const char* name : {"ComboBoxA", "ComboBoxB"}) {
    QComboBox* box = Combo(name);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->currentIndex(), -1) << name;
    EXPECT_EQ(box->currentText(), "") << name;
  }
  Click("Button1");
  // A build logs its two lines even when it had no packet to place.
  EXPECT_EQ(Log(), (QStringList{Qs(std::string(kStartLine)), Qs(std::string(kPacketsPlacedLine))}));
  EXPECT_FALSE(HoldsPacket(form.Network()));
  Click("Button3");
  // A cycle starts with an empty line and adds one line per packet moved; with no packets only the
  // empty line comes.
  EXPECT_EQ(Log().size(), 3);
  EXPECT_EQ(Log().last(), "");
}

TEST_F(WindowTest, SpinnersStepWithinZeroToSevenWithoutWrapping) {
  TypeInto("EditOutA", "7");
  ClickArrow("UpDown1", Qt::RightArrow);
  EXPECT_EQ(Text("EditOutA"), "7");
  ClickArrow("UpDown1", Qt::LeftArrow);
  EXPECT_EQ(Text("EditOutA"), "6");
  // Output 6 is 110, so a step must reach the packet's text just as typing does.
  EXPECT_EQ(Text("EditPA"), "11000001011") << "a step re-encodes";

  TypeInto("EditOutB", "0");
  ClickArrow("UpDown2", Qt::LeftArrow);
  EXPECT_EQ(Text("EditOutB"), "0");
  // The Up and Down keys in the edit step the same value as the arrows: 0, 1, 2, then back to 1.
  QTest::keyClick(Find<QLineEdit>("EditOutB"), Qt::Key_Up);
  QTest::keyClick(Find<QLineEdit>("EditOutB"), Qt::Key_Up);
  EXPECT_EQ(Text("EditOutB"), "2");
  QTest::keyClick(Find<QLineEdit>("EditOutB"), Qt::Key_Down);
  EXPECT_EQ(Text("EditOutB"), "1");
  EXPECT_EQ(Text("EditPB"), "00100001000");
}

// Holding an arrow down repeats its step, as a spin box's arrow does, and
// stops at the end of the range; a click is one step.
TEST_F(WindowTest, HoldingASpinnerArrowRepeatsItsStep) {
  // Starting at 0 leaves seven steps to the end of the range, more than a single click could make.
  TypeInto("EditOutA", "0");
  QToolButton* up = nullptr;
  for (QToolButton* button : Find<UpDown>("UpDown1")->findChildren<QToolButton*>()) {
    if (button->arrowType() == Qt::RightArrow) up = button;
  }
  ASSERT_NE(up, nullptr);
  QTest::mousePress(up, Qt::LeftButton);
  // The button's own repeat timer drives the steps; the loop only follows them.
  QElapsedTimer held;
  // Twenty seconds bound the wait, so an arrow that does not repeat fails the test rather than
  // hanging it.
  held.start();
  while (Text("EditOutA") != "7" && held.elapsed() < 20000) QTest::qWait(20);
  QTest::mouseRelease(up, Qt::LeftButton);
  EXPECT_EQ(Text("EditOutA"), "7") << "held down, the arrow steps all the way";
  EXPECT_EQ(Text("EditPA"), "11100001011");
}

// The spinners start from the design's positions, A's output 1 and B's 5:
// a first step from a field that holds no number starts there.
TEST_F(WindowTest, SpinnersStartFromTheirInitialPositions) {
  // The fields are left untouched here, so A steps from 1 to 2 and B below from 5 to 4.
  ClickArrow("UpDown1", Qt::RightArrow);
  EXPECT_EQ(Text("EditOutA"), "2");
  ClickArrow("UpDown2", Qt::LeftArrow);
  EXPECT_EQ(Text("EditOutB"), "4");
  EXPECT_EQ(Text("EditPB"), "10000001000");
}

TEST_F(WindowTest, AFirstStepFromNoNumberStartsAtTheInitialPosition) {
  // The text gives no number to step from, so the spinner has to remember its position apart from
  // the edit.
  TypeInto("EditOutA", "x");
  ClickArrow("UpDown1", Qt::RightArrow);
  EXPECT_EQ(Text("EditOutA"), "2") << "from position 1";
  TypeInto("EditOutB", "x");
  ClickArrow("UpDown2", Qt::LeftArrow);
  EXPECT_EQ(Text("EditOutB"), "4") << "from position 5";
}

// B's choice empties A's box as A's empties B's.
TEST_F(WindowTest, ChoosingAsInputInBEmptiesA) {
  QComboBox* a = Combo("ComboBoxA");
  QComboBox* b = Combo("ComboBoxB");
  b->setFocus();
  // Input 1 is A's choice at the start.
  QTest::keyClick(b, Qt::Key_1);
  EXPECT_EQ(b->currentIndex(), 1);
  EXPECT_EQ(a->currentIndex(), -1);
  EXPECT_EQ(a->currentText(), "");
  Click("Button1");
  EXPECT_EQ(form.Network().Input(1).Packet, "10100001000") << "only B, at input 1";
  for (int n : {0, 2, 3, 4, 5, 6, 7}) EXPECT_TRUE(form.Network().Input(n).Packet.empty()) << n;
}

// However long the log grows, its newest line is in view.
TEST_F(WindowTest, TheLogShowsItsNewestLine) {
  Click("Button1");
  // The first four cycles carry both packets through and bring the log to 14 lines; the other 56
  // add an empty line each, 70 in all.
  for (int i = 0; i < 60; ++i) Click("Button3");
  auto* memo = Find<LogMemo>("MemoLog");
  QApplication::processEvents();
  QScrollBar* bar = memo->verticalScrollBar();
  EXPECT_GT(bar->maximum(), 0) << "the log is longer than its pane";
  EXPECT_EQ(bar->value(), bar->maximum());
  // A cursor of its own finds the end of the text without moving the memo's caret, which could
  // scroll the view and spoil the check.
  QTextCursor end(memo->document());
  end.movePosition(QTextCursor::End);
  // The rectangle is in the viewport's coordinates, so it can be compared with the viewport's own
  // rectangle.
  const QRect lastLine = memo->cursorRect(end);
  EXPECT_TRUE(memo->viewport()->rect().contains(lastLine)) << "the last line is in view";
}

// A person who clicked into the log and moved its caret to the first line
// still sees each new line arrive at the bottom.
TEST_F(WindowTest, TheLogFollowsItsNewestLineAfterTheCaretWasMoved) {
  Click("Button1");
  for (int i = 0; i < 60; ++i) Click("Button3");
  auto* memo = Find<LogMemo>("MemoLog");
  QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
  // Ctrl+Home puts the caret at the start of the text and scrolls there, away from the newest
  // line.
  QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
  QApplication::processEvents();
  QScrollBar* bar = memo->verticalScrollBar();
  // If the view were still at the bottom, the check after the next cycle would prove nothing.
  ASSERT_EQ(bar->value(), 0) << "the caret went to the first line";
  Click("Button3");
  QApplication::processEvents();
  EXPECT_EQ(bar->value(), bar->maximum());
  QTextCursor end(memo->document());
  end.movePosition(QTextCursor::End);
  EXPECT_TRUE(memo->viewport()->rect().contains(memo->cursorRect(end)));
}

// The window's own painting, as it reached the screen: what the window has
// painted after a build and after a cycle (a press that forgets to repaint
// leaves the old picture) shows the wires in the packets' colours.
TEST_F(WindowTest, TheWindowPaintsTheWiresOfTheRun) {
  const QColor green(0, 128, 0);
  const QColor blue(0, 0, 255);
  const QColor black(0, 0, 0);
  const auto onScreen = [this] {
    QTest::qWait(50);  // the repaint the press asked for
    // The picture is taken from the screen, because asking the form to render itself would paint
    // it afresh and hide a missing repaint.
    return form.screen()->grabWindow(form.winId()).toImage();
  };
  QImage shot = onScreen();
  // The top left element starts at y 185; its inputs lie 20 and 40 px lower, at 205 and 225.
  EXPECT_EQ(shot.pixelColor(70, 225), black) << "nothing at input 1 before the build";
  Click("Button1");
  shot = onScreen();
  EXPECT_EQ(shot.pixelColor(70, 225), green) << "A at input 1";
  EXPECT_EQ(shot.pixelColor(70, 224), green) << "2 px";
  EXPECT_EQ(shot.pixelColor(70, 325), blue) << "B at input 2";
  EXPECT_EQ(shot.pixelColor(70, 205), black) << "input 0 empty";
  // The first output bit picks the way out of the first stage: A's 001 leaves by Out0, B's 101 by
  // Out1.
  Click("Button3");
  shot = onScreen();
  EXPECT_EQ(shot.pixelColor(230, 205), green) << "A on the wire [1,1] Out0 - [1,2] In0";
  EXPECT_EQ(shot.pixelColor(230, 345), blue) << "B on the wire [2,1] Out1 - [2,2] In1";
  EXPECT_EQ(shot.pixelColor(70, 225), black) << "input 1 empty after the cycle";
  EXPECT_EQ(shot.pixelColor(70, 325), black) << "input 2 empty after the cycle";
}

TEST_F(WindowTest, SpinnerStepsFromTheNearestSensibleValue) {
  TypeInto("EditOutA", "9");
  ClickArrow("UpDown1", Qt::LeftArrow);
  EXPECT_EQ(Text("EditOutA"), "6") << "9 counts as 7";
  // The left step above left the position at 6, and text without a number does not change it, so
  // the right step gives 7.
  TypeInto("EditOutA", "abc");
  ClickArrow("UpDown1", Qt::RightArrow);
  EXPECT_EQ(Text("EditOutA"), "7") << "no number: step from the last position, 6";
}

TEST_F(WindowTest, BuildAndCyclesFillTheLog) {
  Click("Button1");
  for (int i = 0; i < 4; ++i) Click("Button3");
  // The output number's bits steer a packet stage by stage: A's 001 takes outputs 0, 0, 1 and B's
  // 101 takes 1, 0, 1. Three cycles cross the three stages and the fourth reads the packets out.
  // Element 3's lower output in the last stage is (3 - 1) * 2 + 1 = 5, B's destination.
  const QStringList expected = {Qs(std::string(kStartLine)),
                                Qs(std::string(kPacketsPlacedLine)),
                                "",
                                Qs(TransferMessage(1, 1, 1, 0)),
                                Qs(TransferMessage(2, 1, 0, 1)),
                                "",
                                Qs(TransferMessage(1, 2, 0, 0)),
                                Qs(TransferMessage(2, 2, 1, 0)),
                                "",
                                Qs(TransferMessage(1, 3, 0, 1)),
                                Qs(TransferMessage(3, 3, 0, 1)),
                                "",
                                Qs(ReadOutMessage(1, 3, "00100001011", 1)),
                                Qs(ReadOutMessage(3, 3, "10100001000", 5))};
  EXPECT_EQ(Log(), expected);
  EXPECT_FALSE(HoldsPacket(form.Network()));
}

TEST_F(WindowTest, SecondBuildMidRunDiscardsPacketsAndRestartsTheLog) {
  Click("Button1");
  Click("Button3");
  Click("Button3");
  TypeInto("EditOutA", "0");  // fields edited mid-run change only the next build
  // After two cycles A is on the second stage's output, still with its old output number 001.
  EXPECT_EQ(form.Network()(1, 2).Out0.Packet, "00100001011");
  Click("Button1");
  EXPECT_EQ(Log().size(), 2);
  // The new build reads the edited field: output 0 is 000, followed by the same information bits.
  EXPECT_EQ(form.Network().Input(1).Packet, "00000001011");
  EXPECT_TRUE(form.Network()(1, 3).In0.Packet.empty());
  Click("Button3");
  EXPECT_EQ(Log().at(3), Qs(TransferMessage(1, 1, 1, 0)));
}

// The start line belongs to the build, so cycles alone must not write it.
TEST_F(WindowTest, CycleBeforeAnyBuildOnlyAddsEmptyLines) {
  Click("Button3");
  Click("Button3");
  EXPECT_EQ(Log(), (QStringList{"", ""}));
}

TEST_F(WindowTest, QtsOwnTextsAreInRussianToo) {
  QMenu* menu = Find<QLineEdit>("EditInfA")->createStandardContextMenu();
  // An empty menu would pass the loop below without checking anything.
  ASSERT_FALSE(menu->actions().isEmpty());
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    const QString text = action->text();
    // One Cyrillic letter is enough, as an action's text may also hold a shortcut in Latin
    // letters.
    EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](QChar c) {
      return c.script() == QChar::Script_Cyrillic;
    })) << text.toStdString();
  }
  // The menu made by createStandardContextMenu belongs to the caller.
  delete menu;
}

TEST_F(WindowTest, TabVisitsTheControlsInDesignOrder) {
  Find<QLineEdit>("EditOutA")->setFocus();
  // The last name is the starting one, so the test also shows that the round closes. MemoLog has
  // to let Tab through rather than take it as text.
  const char* order[] = {"EditOutB",  "EditInfA", "EditInfB", "EditPA",  "EditPB",  "ComboBoxA",
                         "ComboBoxB", "Button1",  "Button3",  "MemoLog", "EditOutA"};
  for (const char* name : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QWidget* focused = QApplication::focusWidget();
    // A combo box's line edit stands in for the box itself.
    if (focused->parentWidget() && qobject_cast<QComboBox*>(focused->parentWidget())) {
      focused = focused->parentWidget();
    }
    EXPECT_EQ(focused->objectName(), name);
  }
}

// Enter presses a focused button, as Space does; in an edit or an input box
// it presses nothing.
TEST_F(WindowTest, EnterPressesTheFocusedButtonOnly) {
  auto* build = Find<QPushButton>("Button1");
  build->setFocus();
  QTest::keyClick(build, Qt::Key_Return);
  EXPECT_EQ(Log().size(), 2) << "Return built the scheme";
  auto* cycle = Find<QPushButton>("Button3");
  cycle->setFocus();
  // Qt gives the keypad's Enter a key code of its own, apart from Return, so both need a check.
  // The first cycle adds an empty line and two moves: 2 + 3 = 5, and the next makes 8.
  QTest::keyClick(cycle, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(Log().size(), 5) << "the keypad's Enter ran a cycle";
  QTest::keyClick(cycle, Qt::Key_Space);
  EXPECT_EQ(Log().size(), 8) << "Space still presses it";
  QTest::keyClick(cycle, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(Log().size(), 8) << "Ctrl+Enter is not Enter";
  // EditPA is read-only, so this covers both kinds of edit.
  for (const char* name : {"EditOutA", "EditInfB", "EditPA"}) {
    auto* edit = Find<QLineEdit>(name);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(Log().size(), 8) << name;
  }
  QComboBox* box = Combo("ComboBoxB");
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Return);
  QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(Log().size(), 8);
  EXPECT_EQ(box->count(), 8) << "and adds no item";
}

TEST(WindowIconTest, TheIconComesInTheSizesATitleBarAndATaskBarShow) {
  SetWindowIcon();
  const QIcon icon = QApplication::windowIcon();
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}}));
  for (int size : {16, 32, 48}) {
    // Both images are brought to one format without premultiplied colours, so their channels can
    // be compared directly.
    const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage drawn =
        QImage(QStringLiteral(BANYAN_SOURCE_DIR "/data/icons/banyan-%1.png").arg(size))
            .convertToFormat(QImage::Format_ARGB32);
    // An icon file that did not load has size 0 x 0 and stops the test here, before any pixel is
    // read.
    ASSERT_EQ(drawn.size(), QSize(size, size));
    ASSERT_EQ(image.size(), drawn.size());
    // The drawn icon, pixel for pixel, but for the rounding of a pixmap's
    // premultiplied channels in its half-transparent edge.
    int worst = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const QRgb a = image.pixel(x, y);
        const QRgb b = drawn.pixel(x, y);
        const int alpha = std::max(qAlpha(a), qAlpha(b));
        // Where both pixels are fully transparent their colour cannot be seen, and the division
        // below needs an alpha above zero.
        if (alpha == 0) continue;
        // The fainter the pixel, the coarser its colour: alpha 255 allows a difference of 2, alpha
        // 10 one of 26.
        const int step = 255 / alpha + 1;  // one premultiplied step, unpremultiplied
        for (const int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
          worst = std::max(worst, std::abs(d) - step);
        }
        // Premultiplying leaves alpha itself unchanged, so it gets no allowance.
        worst = std::max(worst, std::abs(qAlpha(a) - qAlpha(b)));
      }
    }
    EXPECT_LE(worst, 0) << size;
    EXPECT_NE(image.pixel(size / 2, size / 2), image.pixel(0, 0)) << "a picture, not a blank";
  }
}

// Ctrl+Q leaves from wherever the focus is, and the last window closed ends
// the program's event loop.
TEST_F(WindowTest, CtrlQClosesTheWindowAndEndsTheProgram) {
  for (const char* focused : {"EditOutA", "ComboBoxB", "Button1", "MemoLog"}) {
    // The round before closed the window, so each one shows and activates it again.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::setActiveWindow(&form);
    auto* widget = Find<QWidget>(focused);
    widget->setFocus();
    bool quit = false;
    const QMetaObject::Connection connection =
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&quit] { quit = true; });
    QTimer press;  // the key comes once the event loop runs
    press.setSingleShot(true);
    QObject::connect(&press, &QTimer::timeout,
                     [widget] { QTest::keyClick(widget, Qt::Key_Q, Qt::ControlModifier); });
    press.start(0);
    QTimer missed;  // a shortcut that does nothing fails the test instead of hanging it
    // Exit code 1 makes exec() return something other than 0, which the check below reports.
    QObject::connect(&missed, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    missed.start(5000);
    EXPECT_EQ(QApplication::exec(), 0) << focused;
    // The lambda holds a reference to this round's flag, so it must not stay connected once the
    // flag is gone.
    QObject::disconnect(connection);
    EXPECT_TRUE(quit) << focused;
    EXPECT_FALSE(form.isVisible()) << focused;
  }
}

}  // namespace
}  // namespace banyan::ui
