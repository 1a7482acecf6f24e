#pragma once

#include <QColor>

class QWidget;

namespace quillbay::app::kit {

// A colour of the palette, read again whenever the scheme changes.
using PaletteColour = QColor (*)();

// Gives `widget`'s text (plain, edited and button text) the colour `colour`, once.
void setTextColour(QWidget* widget, const QColor& colour);

// Gives `widget`'s text the palette colour `colour`, now and after every change of the scheme, for as
// long as the widget lives.
void tintText(QWidget* widget, PaletteColour colour);

}  // namespace quillbay::app::kit
