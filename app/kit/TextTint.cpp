#include "kit/TextTint.h"

#include "kit/SchemeChange.h"

#include <QWidget>

void tintText(QWidget* widget, QColor (*colour)()) {
  auto apply = [widget, colour] {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour());
    palette.setColor(QPalette::Text, colour());
    palette.setColor(QPalette::ButtonText, colour());
    widget->setPalette(palette);
    widget->update();
  };
  apply();
  kit::onSchemeChange(widget, apply);
}
