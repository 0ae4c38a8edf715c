#pragma once
// The main window, shown on the offscreen platform and active, as the window
// tests start from, with a look-up of its controls by their design names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QTest>

#include "ui/unit1.h"

namespace banyan::testing_support {

class WindowFixture : public testing::Test {
 protected:
  void SetUp() override {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::setActiveWindow(&form);
  }

  template <typename Widget>
  Widget* Find(const char* name) {
    auto* widget = form.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  ui::TForm1 form;
};

}  // namespace banyan::testing_support
