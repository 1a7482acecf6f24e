#pragma once

#include "app/kit/TextStyle.h"
#include "app/kit/TextTint.h"

#include <QFont>
#include <QString>

class QLabel;

namespace quillbay::app::kit {

// The monospaced face at a text style's size (DejaVu Sans Mono where DejaVu Sans is pinned, so
// pictures stay stable).
QFont monospaced(TextStyle style);
// A text in a colour of the palette, following the scheme; plain text, never rich.
QLabel* text(const QString& content, TextStyle style, PaletteColour colour, bool wraps = false);

}  // namespace quillbay::app::kit
