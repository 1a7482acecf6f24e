/*
 * Hides, detaches and schedules the deletion of a widget; null is ignored.
 */
#include "app/kit/Retire.h"

#include <QWidget>

namespace quillbay::app::kit {

void retire(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

}  // namespace quillbay::app::kit
