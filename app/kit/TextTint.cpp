#include "app/kit/TextTint.h"

#include "app/kit/SchemeChange.h"

#include <QWidget>

namespace quillbay::app::kit {

void setTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::Text, colour);
  palette.setColor(QPalette::ButtonText, colour);
  widget->setPalette(palette);
  widget->update();
}

void tintText(QWidget* widget, PaletteColour colour) {
  auto apply = [widget, colour] { setTextColour(widget, colour()); };
  apply();
  kit::onSchemeChange(widget, apply);
}

}  // namespace quillbay::app::kit
