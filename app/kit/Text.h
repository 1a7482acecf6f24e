#pragma once

#include "kit/TextStyle.h"

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;

namespace kit {

// The monospaced face at a text style's size.
QFont monospaced(TextStyle style);
// A text in a colour of the palette; plain text, never rich.
QLabel* text(const QString& content, TextStyle style, const QColor& colour, bool wraps = false);

}  // namespace kit
