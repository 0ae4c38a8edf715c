// Every text a person reads in the window, written here as literals apart
// from the window's own constants, so that a caption changed in the code, even
// to another of the window's captions, fails here.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "qt/fonts.h"
#include "tests/window_fixture.h"
#include "ui/log_memo.h"
#include "ui/unit1.h"

namespace banyan::ui {
namespace {

QString Q(const char8_t* text) {
  return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

struct VisibleText {
  const char* widget;  // object name
  const char8_t* text;
};

// The captions of the controls, as the design names them.
const VisibleText kCaptions[] = {
    {"Label10", u8"Структура пакета\n(3 бита адрес, 8 бит информация)"},
    {"Label4", u8"A"},
    {"Label5", u8"B"},
    {"Label11", u8"Номер входа"},
    {"Label12", u8"Номер входа"},
    {"Label6", u8"информация (байт)"},
    {"Label7", u8"информация (байт)"},
    {"Label2", u8"Номер выхода"},
    {"Label3", u8"Номер выхода"},
    {"Button1", u8"Сформировать схему"},
    {"Button3", u8"Пакетный цикл"},
    {"Label8", u8"Лог работы"},
};

using VisibleTextsTest = testing_support::WindowFixture;

// Every text is written in one installed family that carries Cyrillic: the
// design's where the system has it, else its stand-in; the packet fields in
// the monospace one.
TEST_F(VisibleTextsTest, EveryTextIsInAnInstalledCyrillicFamily) {
  const QString sans = SansFamily();
  const QString mono = MonoFamily();
  for (const QString& family : {sans, mono}) {
    ASSERT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString();
    EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::Cyrillic))
        << family.toStdString();
  }
  EXPECT_TRUE(QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif")) ||
              sans == QStringLiteral("Liberation Sans") || sans == QStringLiteral("DejaVu Sans"))
      << sans.toStdString();
  for (const VisibleText& caption : kCaptions) {
    auto* widget = Find<QWidget>(caption.widget);
    EXPECT_EQ(QFontInfo(widget->font()).family(), sans) << caption.widget;
  }
  for (const char* name : {"EditPA", "EditPB"}) {
    EXPECT_EQ(QFontInfo(Find<QLineEdit>(name)->font()).family(), mono) << name;
    EXPECT_TRUE(QFontInfo(Find<QLineEdit>(name)->font()).fixedPitch()) << name;
  }
  EXPECT_EQ(QFontInfo(Find<LogMemo>("MemoLog")->font()).family(), sans);
}

TEST_F(VisibleTextsTest, TitleAndCaptionsReadAsDesigned) {
  EXPECT_EQ(form.windowTitle(), Q(u8"Моделирование пакетного коммутатора типа \"баньян\""));
  for (const VisibleText& caption : kCaptions) {
    auto* widget = form.findChild<QWidget*>(QString::fromLatin1(caption.widget));
    ASSERT_NE(widget, nullptr) << caption.widget;
    QString shown;
    if (auto* label = qobject_cast<QLabel*>(widget)) shown = label->text();
    if (auto* button = qobject_cast<QPushButton*>(widget)) shown = button->text();
    EXPECT_EQ(shown, Q(caption.text)) << caption.widget;
  }
}

TEST_F(VisibleTextsTest, TheLogStartsWithItsTwoFixedLines) {
  QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
  EXPECT_EQ(form.findChild<LogMemo*>(QStringLiteral("MemoLog"))->Lines(),
            (QStringList{Q(u8"НАЧАЛО РАБОТЫ"), Q(u8"Пакеты поданы на входы")}));
}

}  // namespace
}  // namespace banyan::ui
