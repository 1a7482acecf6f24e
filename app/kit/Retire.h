#pragma once

class QWidget;

namespace quillbay::app::kit {

// Takes a widget off screen and out of its parent's children now, and deletes it once control
// returns to the event loop (it may be the sender of the signal being handled).
void retire(QWidget* widget);

}  // namespace quillbay::app::kit
