#pragma once

#include <QAbstractAnimation>
#include <QCoreApplication>

#include <chrono>

namespace quillbay::app {

// Qt's animation time for the thread, moved by hand: while one exists, every animation (a chooser's
// slide, a press, a page's fade) advances only when the test steps it, so a test asserts the state
// at an exact moment instead of waiting on the real clock.
class SteppedAnimations : public QAnimationDriver {
public:
  SteppedAnimations() { install(); }
  ~SteppedAnimations() override { uninstall(); }

  // Moves the animation time forward by `step` in one tick. Qt registers an animation that has just
  // started through two rounds of queued calls, so those come first. Without a running animation
  // time stands still: a tick of a stopped driver would start it again outside Qt's own count.
  void step(std::chrono::milliseconds step) {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    if (!isRunning()) return;
    advance();
    elapsed_ += step.count();
    advance();
  }

  qint64 elapsed() const override { return elapsed_; }

protected:
  // Qt measures from the moment the driver starts, as its own driver does.
  void start() override {
    elapsed_ = 0;
    QAnimationDriver::start();
  }

private:
  qint64 elapsed_ = 0;
};

}  // namespace quillbay::app
