#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/study/load_study.h"

namespace banyan::testing_support {

// Two runs counted alike: every counter a figure is made of.
inline void ExpectSameCounters(const load::Counters& a, const load::Counters& b,
                               const std::string& what) {
  EXPECT_EQ(a.Offered, b.Offered) << what;
  EXPECT_EQ(a.Refused, b.Refused) << what;
  EXPECT_EQ(a.Accepted, b.Accepted) << what;
  EXPECT_EQ(a.Dropped, b.Dropped) << what;
  EXPECT_EQ(a.ReadOut, b.ReadOut) << what;
  EXPECT_EQ(a.DelaySum, b.DelaySum) << what;
  EXPECT_EQ(a.Delays, b.Delays) << what;
  EXPECT_EQ(a.Occupancy, b.Occupancy) << what;
}

}  // namespace banyan::testing_support
