// What a person could do to the window at its worst: huge or strange pastes,
// thousands of presses, rebuilding again and again, extreme window sizes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "model/packet.h"
#include "tests/window_fixture.h"
#include "ui/log_memo.h"
#include "ui/unit1.h"

namespace banyan::ui {
namespace {

// Drives one window with pastes, key presses, mouse clicks and resizes, then checks that what it
// shows is still consistent. The paste tests on the edits call PasteInto and then
// ExpectFieldsEncoded, which recomputes both packets from the text the edits hold now, so the
// check fits whatever an edit kept of the paste. The cycle tests press Button1 to build before
// Button3 to step, and read the outcome from the log's lines and from form.Network(). The resize
// test compares the rectangles of the docked parts after each new size.
class StressTest : public testing_support::WindowFixture {
 protected:
  // Selects everything in the widget and pastes text over it with Ctrl+V.
  static void PasteInto(QWidget* widget, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    widget->setFocus();
    // Ctrl+A must come before Ctrl+V: without the selection each sample would be inserted into the
    // text left by the one before.
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
  }

  void ExpectFieldsEncoded() {
    const auto text = [this](const char* name) {
      return Find<QLineEdit>(name)->text().toStdString();
    };
    EXPECT_EQ(text("EditPA"), EncodePacket(text("EditOutA"), text("EditInfA")));
    EXPECT_EQ(text("EditPB"), EncodePacket(text("EditOutB"), text("EditInfB")));
    // The length is checked apart from the encoding, since a field and EncodePacket that were
    // wrong in the same way would still be equal.
    EXPECT_EQ(text("EditPA").size(), kPacketLength);
    EXPECT_EQ(text("EditPB").size(), kPacketLength);
  }
};

TEST_F(StressTest, PastingAMegabyteIntoEveryEditKeepsThePacketsEncoded) {
  // The 7 is character 1,048,577, so it can reach a packet only if an edit keeps the whole paste.
  const QString megabyte = QString(1 << 20, QLatin1Char('0')) + QStringLiteral("7");
  for (const char* name : {"EditOutA", "EditInfA", "EditOutB", "EditInfB"}) {
    SCOPED_TRACE(name);
    PasteInto(Find<QLineEdit>(name), megabyte);
    // An edit that dropped the paste entirely could still agree with its packet, so emptiness is
    // ruled out separately.
    EXPECT_FALSE(Find<QLineEdit>(name)->text().isEmpty());
    ExpectFieldsEncoded();
  }
  // The edits keep their standard limit: the pasted text is cut, and what is
  // kept is all zeros.
  EXPECT_EQ(Find<QLineEdit>("EditPA")->text(), "???00000000");
}

TEST_F(StressTest, StrangeCharactersNeverBreakTheEncoding) {
  const QString samples[] = {
      QStringLiteral("\t3\t"),
      QString::fromUtf8("\xF0\x9F\x98\x80"),               // an emoji
      QString::fromUtf8("5\xD0\x96\xE4\xB8\xAD\xD8\xB9"),  // digit, Cyrillic, Han, Arabic
      QString::fromUtf8("\xEF\xBC\x93"),                   // a fullwidth digit
      QStringLiteral("1\u00002"),
      QStringLiteral("\u0007\u001b[31m4"),
      QStringLiteral("$FF\r\n"),
  };
  for (const QString& sample : samples) {
    // An edit keeps its sample until its next turn, so mixed pairs are encoded too: when the emoji
    // goes into EditOutA, EditInfA still has what it kept of the tabbed 3.
    for (const char* name : {"EditOutA", "EditInfA", "EditOutB", "EditInfB"}) {
      SCOPED_TRACE(std::string(name) + " <- " + sample.toStdString());
      PasteInto(Find<QLineEdit>(name), sample);
      ExpectFieldsEncoded();
    }
  }
}

TEST_F(StressTest, PastingIntoTheInputBoxesNeverLeavesAnUnknownItem) {
  auto* a = Find<QComboBox>("ComboBoxA");
  auto* b = Find<QComboBox>("ComboBoxB");
  // The text begins with a valid item, so a box that matched only the first character would move
  // to index 5 instead of staying at 1.
  PasteInto(a, QString(1 << 20, QLatin1Char('5')));
  EXPECT_EQ(a->currentIndex(), 1) << "a text that is no item is refused";
  EXPECT_EQ(a->currentText(), "1");
  PasteInto(b, QString::fromUtf8("\xF0\x9F\x98\x80"));
  EXPECT_EQ(b->currentIndex(), 2);
  PasteInto(a, QStringLiteral("6"));
  EXPECT_EQ(a->currentIndex(), 6);
  EXPECT_EQ(a->currentText(), "6");
  // The count shows that no refused text was added to the list as a new item.
  EXPECT_EQ(a->count(), 8);
}

// The expected total is 2 + 12 + 9996 = 12010 lines, so a log that dropped its oldest lines would
// come up short.
TEST_F(StressTest, TenThousandCyclesKeepEveryLine) {
  QTest::mouseClick(Find<QPushButton>("Button1"), Qt::LeftButton);
  auto* cycle = Find<QPushButton>("Button3");
  for (int i = 0; i < 10000; ++i) QTest::mouseClick(cycle, Qt::LeftButton);
  const QStringList lines = Find<LogMemo>("MemoLog")->Lines();
  // Two start lines, four cycles of three lines, then one empty line a cycle.
  ASSERT_EQ(lines.size(), 2 + 4 * 3 + (10000 - 4));
  // Index 2 is the empty line that opens the first cycle, and index 13 ends the fourth with the
  // read-out from output 5. From index 14 on, each line comes from a cycle with nothing left to
  // move.
  EXPECT_EQ(lines.at(2), "");
  EXPECT_TRUE(lines.at(13).endsWith(QStringLiteral(" 5.")));
  for (qsizetype i = 14; i < lines.size(); ++i) ASSERT_EQ(lines.at(i), "") << i;
  EXPECT_FALSE(HoldsPacket(form.Network()));
}

TEST_F(StressTest, RebuildingMidRunAgainAndAgainAlwaysRestarts) {
  auto* build = Find<QPushButton>("Button1");
  auto* cycle = Find<QPushButton>("Button3");
  auto* log = Find<LogMemo>("MemoLog");
  for (int run = 0; run < 300; ++run) {
    // Each build starts from what the previous run left, from no cycles up to six, so packets may
    // be waiting, under way or already read out.
    QTest::mouseClick(build, Qt::LeftButton);
    ASSERT_EQ(log->Lines().size(), 2) << run;
    ASSERT_EQ(form.Network().Input(1).Packet, "00100001011") << run;
    for (int i = 0; i < run % 7; ++i) QTest::mouseClick(cycle, Qt::LeftButton);
    // The first four cycles log three lines each and later ones a single line, after the two start
    // lines: 2 cycles give 6 + 0 + 2 = 8, and 6 cycles give 12 + 2 + 2 = 16.
    const int expectedLines = std::min(run % 7, 4) * 3 + std::max(run % 7 - 4, 0) + 2;
    ASSERT_EQ(log->Lines().size(), expectedLines) << run;
  }
}

TEST_F(StressTest, ResizingNeverOverlapsTheDockedControls) {
  // The 1x1 request can pass only if the form stops at a larger minimum, because the log alone
  // must be taller than 60 pixels. The checks therefore use form.rect(), not the requested size.
  const QSize sizes[] = {{1, 1},      {640, 300},   {641, 301},   {800, 200}, {200, 800},
                         {1323, 655}, {1920, 1080}, {3840, 2160}, {5000, 400}};
  for (const QSize& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    form.resize(size);
    const QImage picture = form.grab().toImage();  // paints the whole window
    EXPECT_FALSE(picture.isNull());
    const QRect panel1 = Find<QFrame>("Panel1")->geometry();
    const QRect panel2 = Find<QFrame>("Panel2")->geometry();
    const QRect statusBar = Find<QStatusBar>("StatusBar1")->geometry();
    const QRect memo = Find<LogMemo>("MemoLog")->geometry();
    EXPECT_FALSE(panel1.intersects(panel2));
    EXPECT_FALSE(panel1.intersects(statusBar));
    EXPECT_FALSE(panel2.intersects(statusBar));
    for (const QRect& part : {panel1, panel2, statusBar}) {
      EXPECT_TRUE(form.rect().contains(part)) << part.x() << "," << part.y();
    }
    // The memo's geometry is relative to Panel2, so it is compared with a rectangle of that
    // panel's size placed at the origin.
    EXPECT_TRUE(QRect(QPoint(0, 0), panel2.size()).contains(memo));
    EXPECT_GT(memo.height(), 60) << "the log keeps a few lines";
    for (const char* button : {"Button1", "Button3"}) {
      auto* widget = Find<QWidget>(button);
      // The buttons' corners are mapped to the form first, since geometry() would give them
      // relative to their own parents.
      EXPECT_TRUE(form.rect().contains(QRect(widget->mapTo(&form, QPoint(0, 0)), widget->size())))
          << button << " stays in reach";
    }
  }
}

}  // namespace
}  // namespace banyan::ui
