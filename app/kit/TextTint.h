#pragma once

#include <QColor>

class QWidget;

// Gives `widget`'s text (plain, edited and button text) the palette colour `colour`, now and after every
// change of the scheme, for as long as the widget lives.
void tintText(QWidget* widget, QColor (*colour)());
