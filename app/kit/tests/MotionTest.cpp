/*
 * Checks what decides whether motion is reduced, and the shape of the two animation curves. A
 * forced value wins over the desktop's, and with neither set motion is not reduced. Both values
 * are shared state, so the first test clears them before it ends.
 */
#include "app/kit/Motion.h"

#include <gtest/gtest.h>

namespace quillbay::app::kit {

namespace {

TEST(MotionTest, TheForcedPreferenceOverridesTheDesktop) {
  Motion::setDesktopReduced(true);
  Motion::setForced(false);
  EXPECT_FALSE(Motion::reduced());
  Motion::setForced(true);
  Motion::setDesktopReduced(false);
  EXPECT_TRUE(Motion::reduced());
  // With nothing forced, the desktop's last value, false, counts again.
  Motion::setForced(std::nullopt);
  EXPECT_FALSE(Motion::reduced());
  Motion::setDesktopReduced(true);
  EXPECT_TRUE(Motion::reduced());
  Motion::setDesktopReduced(std::nullopt);
  EXPECT_FALSE(Motion::reduced());
}

TEST(MotionTest, OnlyOneAndZeroInTheEnvironmentForceIt) {
  // The text is compared whole and not parsed as a number, so 01 forces nothing.
  const std::pair<const char*, std::optional<bool>> cases[] = {{"1", true},          {"0", false},
                                                               {"", std::nullopt},   {"true", std::nullopt},
                                                               {"01", std::nullopt}, {" 1", std::nullopt}};
  for (const auto& [value, forced] : cases) EXPECT_EQ(Motion::forcedBy(value), forced) << value;
}

TEST(MotionTest, CurvesStartAtZeroAndEndAtOne) {
  for (const QEasingCurve& curve : {Motion::pressCurve(), Motion::springCurve()}) {
    EXPECT_NEAR(curve.valueForProgress(0), 0, 1e-6);
    EXPECT_NEAR(curve.valueForProgress(1), 1, 1e-6);
  }
  // The press curve rises fast: control points (0.23, 1), (0.32, 1).
  EXPECT_GT(Motion::pressCurve().valueForProgress(0.25), 0.75);
  // The spring overshoots a little (damping 0.85) and has settled by the end.
  qreal peak = 0;
  // Samples the curve at 101 points, 0.01 apart, to find its highest value, which must pass 1 by
  // less than 0.02.
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, Motion::springCurve().valueForProgress(i / 100.0));
  EXPECT_GT(peak, 1.0);
  EXPECT_LT(peak, 1.02);
}

}  // namespace

}  // namespace quillbay::app::kit
