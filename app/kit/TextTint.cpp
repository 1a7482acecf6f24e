/*
 * Sets three palette roles from a colour function, once directly and again on each scheme change.
 */
#include "kit/TextTint.h"

#include "kit/Theme.h"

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
  // With the widget as context, Qt drops the connection on its destruction, so the captured
  // pointer is not used afterwards.
  QObject::connect(&Theme::instance(), &Theme::schemeChanged, widget, apply);
}
