#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QWidget>

class QVariantAnimation;

namespace quillbay::app::kit {

// A fade-in drawn as a veil over `target` instead of through QGraphicsOpacityEffect: the effect
// paints the target from an offscreen pixmap and, when only a descendant repaints, blends it over
// what was on screen before, so copies of earlier content stay drawn. The veil is a child laid over
// the target that paints the colour beneath the target at 1 - opacity: the target and its
// descendants repaint as usual under it, and the result equals the target drawn at that opacity
// over that colour. It takes no mouse input and hides itself when the fade ends.
class Veil : public QWidget {
  Q_OBJECT
public:
  // `backdrop` is read at paint time, so the veil follows the appearance.
  Veil(QWidget* target, QColor (*backdrop)());

  void setDuration(int milliseconds);
  void setEasingCurve(const QEasingCurve& curve);
  // Starts the fade from `from` to 1, restarting one already running; with motion reduced it only
  // stops a running one. Raises the veil over any children added to the target since.
  void fadeIn(qreal from);
  // The content's opacity: 1 when no fade runs.
  qreal opacity() const { return opacity_; }
  bool running() const;

signals:
  void finished();

protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void setOpacity(qreal opacity);
  void stop();

  QWidget* target_;
  QColor (*backdrop_)();
  QVariantAnimation* animation_;
  qreal opacity_ = 1;
};

}  // namespace quillbay::app::kit
