// What a screen reader hears: every control's name and description, and the
// texts of the read-only packet fields and the log, read back through Qt's
// accessibility interface.
#include <gtest/gtest.h>

#include <string_view>

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "tests/window_fixture.h"
#include "ui/log_memo.h"
#include "ui/texts.h"
#include "ui/unit1.h"

namespace banyan::ui {
namespace {

// Qt keeps ownership of the interface it hands out, so callers read from it and must not delete
// it. A null result is reported with EXPECT because the ASSERT macros return without a value and
// so need a void function.
QAccessibleInterface* Accessible(QWidget* widget) {
  QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(widget);
  EXPECT_NE(interface, nullptr);
  return interface;
}

QString Name(QWidget* widget) {
  return Accessible(widget)->text(QAccessible::Name);
}

// What names a control: its own name or, as for an editable combo box on
// Linux, the label that labels it.
QStringList Names(QWidget* widget) {
  // The widget's own name comes first and the names of its labels follow, so the caller can ask
  // whether a wanted name is among them wherever the platform puts it.
  QStringList names{Name(widget)};
  for (const auto& [label, relation] : Accessible(widget)->relations(QAccessible::Label)) {
    names << label->text(QAccessible::Name);
  }
  return names;
}

QString Description(QWidget* widget) {
  return Accessible(widget)->text(QAccessible::Description);
}

// Reads from offset 0 up to, but not including, characterCount(). A widget without a text
// interface fails the expectation and then yields an empty string, so the test goes on to report
// the mismatch.
QString WholeText(QWidget* widget) {
  QAccessibleTextInterface* text = Accessible(widget)->textInterface();
  EXPECT_NE(text, nullptr);
  return text == nullptr ? QString() : text->text(0, text->characterCount());
}

class AccessibilityTest : public testing_support::WindowFixture {
 protected:
  // Hides the fixture's template of the same name and fixes its type to QWidget, so the tests can
  // look up a control of whatever class by name. A test that needs the real class casts the result
  // itself.
  QWidget* Find(const char* name) { return WindowFixture::Find<QWidget>(name); }
};

TEST_F(AccessibilityTest, EveryControlHasANameThatSaysWhatItHolds) {
  struct Expected {
    const char* control;
    QString name;
  };
  // The names are put together from the same texts the UI headers declare, so a reworded text
  // needs no change here; only the order of the parts is fixed by this table.
  const QString ofA = texts::kOfPacket + "A";
  const QString ofB = texts::kOfPacket + "B";
  const Expected expected[] = {
      {"ComboBoxA", texts::kInputNumber + ofA},
      {"ComboBoxB", texts::kInputNumber + ofB},
      {"EditInfA", texts::kInformation + ofA},
      {"EditInfB", texts::kInformation + ofB},
      {"EditOutA", texts::kOutputNumber + ofA},
      {"EditOutB", texts::kOutputNumber + ofB},
      {"EditPA", texts::kPacket + "A"},
      {"EditPB", texts::kPacket + "B"},
      {"Button1", texts::kFormScheme},
      {"Button3", texts::kPacketCycle},
      {"MemoLog", texts::kLogTitle},
  };
  for (const Expected& e : expected) {
    QWidget* widget = Find(e.control);
    // Membership is tested instead of equality, because the expected name may come from the linked
    // label and not from the control.
    EXPECT_TRUE(Names(widget).contains(e.name))
        << e.control << ": " << Names(widget).join(" | ").toStdString();
    EXPECT_FALSE(Description(widget).isEmpty()) << e.control;
  }
  // section('\n', 0, 0) is the part before the first line break, so only the opening line of the
  // packet structure has to begin the description.
  EXPECT_TRUE(Description(Find("EditPB")).startsWith(texts::kPacketStructure.section('\n', 0, 0)));
}

TEST_F(AccessibilityTest, SpinnerArrowsAreNamedForTheirField) {
  for (const char* upDown : {"UpDown1", "UpDown2"}) {
    const QList<QToolButton*> arrows = Find(upDown)->findChildren<QToolButton*>();
    // ASSERT stops the test on a wrong count; with no arrows found the loop below would check
    // nothing and pass.
    ASSERT_EQ(arrows.size(), 2);
    for (QToolButton* arrow : arrows) {
      const QString name = Name(arrow);
      EXPECT_TRUE(name.startsWith(texts::kOutputNumber)) << upDown;
      // The expected ending follows the direction the button draws: a left arrow steps down,
      // another arrow steps up.
      EXPECT_TRUE(
          name.endsWith(arrow->arrowType() == Qt::LeftArrow ? texts::kStepDown : texts::kStepUp));
    }
  }
}

TEST_F(AccessibilityTest, LabelsAreLinkedToTheirControls) {
  // Returns the widget the label is tied to. The comparisons below are between pointers, so a
  // label must lead to that very control and not to one like it.
  const auto labelled = [this](const char* label) {
    return form.findChild<QLabel*>(QString::fromLatin1(label))->buddy();
  };
  EXPECT_EQ(labelled("Label11"), Find("ComboBoxA"));
  EXPECT_EQ(labelled("Label7"), Find("EditInfB"));
  EXPECT_EQ(labelled("Label2"), Find("EditOutA"));
  EXPECT_EQ(labelled("Label8"), Find("MemoLog"));
}

TEST_F(AccessibilityTest, PacketFieldsAndLogAreReadable) {
  // Three address digits and then eight of information: 001 is output 1 with 00001011, which is
  // 11, and 101 is output 5 with 00001000, which is 8.
  EXPECT_EQ(WholeText(Find("EditPA")), "00100001011");
  EXPECT_EQ(WholeText(Find("EditPB")), "10100001000");
  QTest::mouseClick(static_cast<QPushButton*>(Find("Button1")), Qt::LeftButton);
  QTest::mouseClick(static_cast<QPushButton*>(Find("Button3")), Qt::LeftButton);
  const QString log = WholeText(Find("MemoLog"));
  const QStringList lines = static_cast<LogMemo*>(Find("MemoLog"))->Lines();
  // Five lines are the two fixed lines of a new run, then the first cycle's empty line and its two
  // transfers.
  ASSERT_EQ(lines.size(), 5);
  for (const QString& line : lines) EXPECT_TRUE(log.contains(line)) << line.toStdString();
}

TEST_F(AccessibilityTest, TheWindowDescribesItsDrawing) {
  EXPECT_EQ(Name(&form), texts::kTitle);
  EXPECT_EQ(Description(&form), texts::kDescribeScheme);
}

// A read-only text refuses every write that comes through accessibility,
// and still offers its text, caret and selection for reading.
TEST_F(AccessibilityTest, ReadOnlyTextsOfferNoEditingToAccessibilityClients) {
  // Puts text into the log first, since the loop needs at least four characters in MemoLog as
  // well.
  QTest::mouseClick(static_cast<QPushButton*>(Find("Button1")), Qt::LeftButton);
  for (const char* name : {"EditPA", "EditPB", "MemoLog"}) {
    QWidget* widget = Find(name);
    QAccessibleInterface* accessible = Accessible(widget);
    EXPECT_EQ(accessible->editableTextInterface(), nullptr) << name;
    EXPECT_TRUE(accessible->state().readOnly) << name;
    EXPECT_FALSE(accessible->state().editable) << name;
    // Wrapping the name in a string_view compares characters; two plain char pointers would be
    // compared by address.
    EXPECT_EQ(accessible->state().multiLine, std::string_view(name) == "MemoLog")
        << name << ": a packet is one line, the log many";
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr) << name;
    const QString before = WholeText(widget);
    // The selection below ends at offset 4, so a shorter text could not hold it.
    ASSERT_GE(before.size(), 4) << name;
    text->setSelection(0, 1, 4);
    // Starting from -1 keeps a selection() call that writes nothing from passing for the range 1
    // to 4.
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(1, 4)) << name;
    EXPECT_EQ(text->selectionCount(), 1) << name;
    // The caret moves only after the selection has been checked, as moving it may drop the
    // selection.
    text->setCursorPosition(2);
    EXPECT_EQ(text->cursorPosition(), 2) << name;
    // text() takes an end offset and mid() a length, so both name the characters at 1 and 2: "01"
    // for the packet in EditPA.
    EXPECT_EQ(text->text(1, 3), before.mid(1, 2)) << name;
    EXPECT_EQ(WholeText(widget), before) << name << ": reading changes nothing";
  }
  // The fields a person types into stay editable.
  EXPECT_NE(Accessible(Find("EditOutA"))->editableTextInterface(), nullptr);
  EXPECT_TRUE(Accessible(Find("EditInfB"))->state().editable);
}

TEST_F(AccessibilityTest, TheWindowIsAnnouncedAsAWindowByItsTitle) {
  EXPECT_EQ(Accessible(&form)->role(), QAccessible::Window);
  EXPECT_EQ(Name(&form), texts::kTitle);
}

}  // namespace
}  // namespace banyan::ui
