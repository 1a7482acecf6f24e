#include "kit/Motion.h"

#include <gtest/gtest.h>

namespace {

TEST(MotionTest, EnvironmentOverridesTheDesktop) {
  Motion::setDesktopReduced(true);
  qputenv("QUILLBAY_REDUCE_MOTION", "0");
  EXPECT_FALSE(Motion::reduced());
  qputenv("QUILLBAY_REDUCE_MOTION", "1");
  Motion::setDesktopReduced(false);
  EXPECT_TRUE(Motion::reduced());
  qunsetenv("QUILLBAY_REDUCE_MOTION");
  EXPECT_FALSE(Motion::reduced());
  Motion::setDesktopReduced(true);
  EXPECT_TRUE(Motion::reduced());
  Motion::setDesktopReduced(std::nullopt);
  EXPECT_FALSE(Motion::reduced());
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
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, Motion::springCurve().valueForProgress(i / 100.0));
  EXPECT_GT(peak, 1.0);
  EXPECT_LT(peak, 1.02);
}

}  // namespace
