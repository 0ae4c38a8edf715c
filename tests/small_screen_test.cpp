// The window on a screen smaller than the design's place, with frames as a
// window manager draws them: its whole frame lies inside the screen's
// available area, and it shrinks only where it cannot fit.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

#include "ui/unit1.h"
#include "ui/window_frame.h"

namespace banyan::ui {
namespace {

// The manager writes left, right, top, bottom; four different widths show
// any of them read in the wrong place.
TEST(FrameExtentsTest, EachOfTheFourGoesToItsOwnSide) {
  const std::uint32_t extents[4] = {1, 2, 20, 5};
  const QMargins margins = MarginsFromFrameExtents(extents);
  EXPECT_EQ(margins.left(), 1);
  EXPECT_EQ(margins.right(), 2);
  EXPECT_EQ(margins.top(), 20);
  EXPECT_EQ(margins.bottom(), 5);
}

TEST(SmallScreenTest, TheWholeFrameLiesInsideTheScreen) {
  TForm1 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QRect area = form.screen()->availableGeometry();
  ASSERT_LT(area.height(), 655 + 156) << "run with BANYAN_TEST_SCREEN smaller than the design";
  const QRect frame = form.frameGeometry();
  ASSERT_NE(frame, form.geometry()) << "the window has a frame";
  EXPECT_EQ(frame.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
  EXPECT_GE(frame.top(), area.top());
  EXPECT_LE(frame.bottom(), area.bottom());
  EXPECT_GE(frame.left(), area.left());
  if (form.minimumWidth() + frame.width() - form.width() <= area.width()) {
    EXPECT_LE(frame.right(), area.right());
  } else {
    EXPECT_EQ(frame.left(), area.left()) << "too wide: the left end, with the inputs, shows";
  }
  if (area.height() >= frame.height() - form.height() + 655) {
    EXPECT_EQ(form.size(), QSize(1323, 655).boundedTo(area.size())) << "moved, not shrunk";
  } else {
    EXPECT_EQ(form.height(), area.height() - (frame.height() - form.height())) << "shrunk to fit";
  }
  // What a person needs stays on the screen: both buttons and the status
  // bar, all of them where the screen is wide enough for the top panel's
  // controls, and at least their height and left end where it is not.
  const bool wideEnough = frame.right() <= area.right();
  for (const char* name : {"Button1", "Button3", "StatusBar1"}) {
    auto* widget = form.findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(widget, nullptr);
    const QRect onScreen(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    EXPECT_GE(onScreen.top(), area.top()) << name;
    EXPECT_LE(onScreen.bottom(), area.bottom()) << name;
    EXPECT_GE(onScreen.left(), area.left()) << name;
    if (wideEnough) {
      EXPECT_TRUE(area.contains(onScreen)) << name;
    }
  }
  EXPECT_EQ(wideEnough, area.width() >= 1366) << "1366 holds the design's width, 1024 does not";
}

}  // namespace
}  // namespace banyan::ui
