/*
 * Turning the flag on books a numbered call on the clock, which turns it off only if no later
 * showing has taken a newer number.
 */
#include "app/screens/item/CopyFeedback.h"

#include "app/support/Clock.h"

namespace quillbay::app {

CopyFeedback::CopyFeedback(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

void CopyFeedback::setCopied(bool copied) {
  if (copied == copied_) return;
  copied_ = copied;
  if (copied) {
    clock_.after(std::chrono::milliseconds(duration), this, [this, shown = ++shown_] {
      if (shown == shown_) setCopied(false);
    });
  }
  emit copiedChanged(copied);
}

}  // namespace quillbay::app
