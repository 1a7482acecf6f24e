/*
 * Pins the pt-BR texts that countText and listDate produce, including the values for which they
 * give no text.
 */
#include "app/window/Formats.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quillbay::app {

TEST(Formats, CountsUsePtBrGroupingAndVanishAtZero) {
  EXPECT_EQ(countText(0), QString());
  EXPECT_EQ(countText(1), QString("1"));
  EXPECT_EQ(countText(999), QString("999"));
  EXPECT_EQ(countText(1234), QString("1.234"));
  EXPECT_EQ(countText(1234567), QString("1.234.567"));
}

TEST(Formats, ListDateShowsDayMonthAndTime) {
  using namespace std::chrono;
  // 2026-12-19 17:05 UTC is 14:05 in São Paulo (the tests' time zone).
  const sys_days day = year{2026} / December / 19;
  const system_clock::time_point moment = day + hours{17} + minutes{5};
  EXPECT_EQ(listDate(moment), QString::fromUtf8("19 de dez., 14:05"));
  // The smallest time point counts as having no date, so it gives an empty text instead of being
  // formatted.
  EXPECT_EQ(listDate(system_clock::time_point::min()), QString());
}

}  // namespace quillbay::app
