/*
 * Fades a widget in by covering it with its backdrop colour and thinning the cover out. fadeIn
 * lays the veil over the target and starts the animation, whose values go through setOpacity to a
 * repaint. stop is the shared way back to rest, with opacity 1 and the veil hidden; at the natural
 * end it runs before finished is emitted.
 */
#include "app/kit/Veil.h"

#include "app/kit/Motion.h"
#include "app/kit/Palette.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace quillbay::app::kit {

Veil::Veil(QWidget* target, QColor (*backdrop)()) : QWidget(target), target_(target), backdrop_(backdrop) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  hide();
  animation_ = new QVariantAnimation(this);
  animation_->setEndValue(1.0);
  animation_->setEasingCurve(QEasingCurve::InOutCubic);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setOpacity(v.toReal()); });
  connect(animation_, &QVariantAnimation::finished, this, [this] {
    stop();
    emit finished();
  });
  target_->installEventFilter(this);
}

void Veil::setDuration(int milliseconds) { animation_->setDuration(milliseconds); }

void Veil::setEasingCurve(const QEasingCurve& curve) { animation_->setEasingCurve(curve); }

bool Veil::running() const { return animation_->state() == QAbstractAnimation::Running; }

void Veil::fadeIn(qreal from) {
  animation_->stop();
  // Starting at 1 or above leaves nothing to fade. This path does not emit finished.
  if (Motion::reduced() || from >= 1) {
    stop();
    return;
  }
  setGeometry(target_->rect());
  raise();
  show();
  animation_->setStartValue(from);
  setOpacity(from);
  animation_->start();
}

void Veil::stop() {
  animation_->stop();
  opacity_ = 1;
  hide();
}

void Veil::setOpacity(qreal opacity) {
  opacity_ = opacity;
  update();
}

void Veil::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // At opacity 0.25 the backdrop is painted at 0.75, so a quarter of the content shows through.
  painter.fillRect(rect(), withOpacity(backdrop_(), 1 - opacity_));
}

bool Veil::eventFilter(QObject* watched, QEvent* event) {
  // Qt does not resize a child along with its parent, so the veil copies the new size itself.
  if (watched == target_ && event->type() == QEvent::Resize) setGeometry(target_->rect());
  return QWidget::eventFilter(watched, event);
}

}  // namespace quillbay::app::kit
