#pragma once

#include <QObject>
#include <QTimer>

// The copy button's feedback: `copied` turns false again 1.6 s after it became true. Setting the
// value it already has changes nothing, so a second copy does not restart the wait.
class CopyFeedback : public QObject {
  Q_OBJECT
public:
  explicit CopyFeedback(QObject* parent = nullptr);

  bool copied() const { return copied_; }
  void setCopied(bool copied);
  int remainingMilliseconds() const { return timer_.remainingTime(); }

  static constexpr int duration = 1600;

signals:
  void copiedChanged(bool copied);

private:
  bool copied_ = false;
  QTimer timer_;
};
