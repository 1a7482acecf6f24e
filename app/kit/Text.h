#pragma once

#include "app/kit/TextStyle.h"
#include "app/kit/TextTint.h"

#include <QFont>
#include <QString>

#include <optional>

class QLabel;

namespace quillbay::app::kit {

// The monospaced face at `pixels` (DejaVu Sans Mono where DejaVu Sans is pinned, so pictures stay
// stable), for layouts that measure in pixels; the rest name a text style.
QFont monospaced(int pixels, QFont::Weight weight = QFont::Normal);
QFont monospaced(TextStyle style);
// A text in a colour of the palette, following the scheme; plain text, never rich. Without a colour it
// takes the text colour its parent gives it; `weight` overrides the style's own.
QLabel* text(const QString& content, TextStyle style, PaletteColour colour = nullptr, bool wraps = false,
             std::optional<QFont::Weight> weight = std::nullopt);

}  // namespace quillbay::app::kit
