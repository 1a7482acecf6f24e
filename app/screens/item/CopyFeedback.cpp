/*
 * Holds the `copied` flag and a timer that clears it through the same setter, so listeners hear of
 * both changes.
 */
#include "screens/item/CopyFeedback.h"

CopyFeedback::CopyFeedback(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(duration);
  connect(&timer_, &QTimer::timeout, this, [this] { setCopied(false); });
}

void CopyFeedback::setCopied(bool copied) {
  if (copied == copied_) return;
  // Stored before the signal, so a listener that reads copied() sees the new value.
  copied_ = copied;
  if (copied)
    timer_.start();
  else
    timer_.stop();
  emit copiedChanged(copied);
}
