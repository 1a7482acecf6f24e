#pragma once

#include <QObject>

namespace quillbay::app {

class Clock;

// The copy button's feedback: `copied` turns false again 1.6 s after it became true, on the clock it is
// given. Setting the value it already has changes nothing, so a second copy does not restart the wait.
class CopyFeedback : public QObject {
  Q_OBJECT
public:
  explicit CopyFeedback(Clock& clock, QObject* parent = nullptr);

  bool copied() const { return copied_; }
  void setCopied(bool copied);

  static constexpr int duration = 1600;

signals:
  void copiedChanged(bool copied);

private:
  Clock& clock_;
  bool copied_ = false;
  unsigned shown_ = 0;  // counts each time `copied` turns true, so an earlier pause ends nothing later
};

}  // namespace quillbay::app
