#pragma once

#include <QByteArray>
#include <QEasingCurve>
#include <optional>

class QWidget;

namespace quillbay::app::kit {

// Whether animations are reduced: the forced preference wins, else the desktop's animations setting as
// the settings portal last reported it, else animations stay on.
struct Motion {
  static bool reduced();
  // The forced preference starts as QUILLBAY_REDUCE_MOTION, read once at first use (for running the app
  // by hand); tests set it here instead of changing the process's environment. None leaves it to the desktop.
  static void setForced(std::optional<bool> reduced);
  // The forced preference a value of QUILLBAY_REDUCE_MOTION stands for: "1" reduces, "0" animates, else none.
  static std::optional<bool> forcedBy(const QByteArray& value);
  // Set from the desktop's setting (DesktopSettings); none means the desktop did not say.
  static void setDesktopReduced(std::optional<bool> reduced);

  // The press curve of action buttons: cubic Bézier with control points (0.23, 1) and (0.32, 1).
  static QEasingCurve pressCurve();
  static constexpr int pressMilliseconds = 130;
  // A spring of response 0.18 s and damping fraction 0.85, as an easing curve over springMilliseconds.
  static QEasingCurve springCurve();
  static constexpr int springMilliseconds = 240;
  // The spring's progress at time t seconds (0 at rest before, settling at 1).
  static qreal spring(qreal seconds, qreal response, qreal damping);
};

// Fades a newly shown widget in with an ease-out curve; nothing when motion is reduced.
void fadeIn(QWidget* widget, int milliseconds);

}  // namespace quillbay::app::kit
