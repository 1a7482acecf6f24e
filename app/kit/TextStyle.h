#pragma once

#include <QFont>
#include <QString>
#include <optional>

namespace quillbay::app::kit {

// The text styles the screens name, in device-independent pixels.
enum class TextStyle { body, callout, caption, headline, title2, title };

// The desktop's sans serif (or the pinned family) at the style's size; `weight` overrides the
// style's own weight (headline is semibold, the rest normal).
QFont textFont(TextStyle style, std::optional<QFont::Weight> weight = std::nullopt);
// The same face at `pixels`, for layouts that measure in pixels rather than name a style.
QFont textFont(int pixels, QFont::Weight weight = QFont::Normal);
int pixelSize(TextStyle style);

// Tests and screenshots draw with DejaVu Sans so pictures are stable from machine to machine.
void pinFontFamily(const QString& family = QStringLiteral("DejaVu Sans"));

}  // namespace quillbay::app::kit
