/*
 * Decides whether animations run and supplies the easing curves and the fade they use. The forced
 * and desktop preferences are shared by the whole process, and fadeIn consults them only at its
 * start, so a later change does not stop a running fade.
 */
#include "app/kit/Motion.h"

#include <QGraphicsOpacityEffect>
#include <QPointF>
#include <QPropertyAnimation>
#include <QWidget>
#include <QtGlobal>
#include <cmath>

namespace quillbay::app::kit {

namespace {
std::optional<bool> desktopReduced;

std::optional<bool>& forced() {
  // Read on the first call, even if that call comes from setForced, which then overwrites the
  // result.
  static std::optional<bool> value = Motion::forcedBy(qgetenv("QUILLBAY_REDUCE_MOTION"));
  return value;
}

qreal springEasing(qreal progress) {
  constexpr qreal seconds = Motion::springMilliseconds / 1000.0;
  // Normalised so the curve ends exactly at 1 when the animation stops.
  static const qreal end = Motion::spring(seconds, 0.18, 0.85);
  // At 0.24 s the raw spring stands near 1.0015, so without the division the last frame would miss
  // its target slightly.
  return Motion::spring(progress * seconds, 0.18, 0.85) / end;
}
}  // namespace

bool Motion::reduced() {
  if (forced()) return *forced();
  return desktopReduced.value_or(false);
}

void Motion::setForced(std::optional<bool> reduced) { forced() = reduced; }

std::optional<bool> Motion::forcedBy(const QByteArray& value) {
  if (value == "1") return true;
  if (value == "0") return false;
  return std::nullopt;
}

void Motion::setDesktopReduced(std::optional<bool> reduced) { desktopReduced = reduced; }

QEasingCurve Motion::pressCurve() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.23, 1), QPointF(0.32, 1), QPointF(1, 1));
  return curve;
}

qreal Motion::spring(qreal t, qreal response, qreal damping) {
  if (t <= 0) return 0;
  const qreal omega = 2 * M_PI / response;
  const qreal decay = damping * omega;
  // Damping has to be below 1: at 1 this is zero and is divided by below, and above 1 the root's
  // argument is negative.
  const qreal damped = omega * std::sqrt(1 - damping * damping);
  return 1 - std::exp(-decay * t) * (std::cos(damped * t) + decay / damped * std::sin(damped * t));
}

QEasingCurve Motion::springCurve() {
  QEasingCurve curve;
  curve.setCustomType(springEasing);
  return curve;
}

void fadeIn(QWidget* widget, int milliseconds) {
  if (Motion::reduced()) return;
  auto* effect = new QGraphicsOpacityEffect(widget);
  // Starts transparent, so the widget is not seen at full strength before the first step.
  effect->setOpacity(0);
  widget->setGraphicsEffect(effect);
  auto* fade = new QPropertyAnimation(effect, "opacity", widget);
  fade->setDuration(milliseconds);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  fade->setEasingCurve(QEasingCurve::OutCubic);
  // The effect renders the widget through a pixmap: drop it once the fade is over.
  QObject::connect(fade, &QPropertyAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace quillbay::app::kit
