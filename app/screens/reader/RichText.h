#pragma once

#include "app/screens/reader/Block.h"

#include <QColor>
#include <QString>

#include <vector>

namespace quillbay::app {

// Qt rich text for a label, built only from escaped text: whatever a document holds is shown as
// written, never interpreted as markup, and nothing (images included) is ever loaded.
namespace richtext {

// One paragraph keeping white space and line breaks, with `lineSpacing` pixels added between lines.
QString paragraph(const QString& innerHtml, int lineSpacing, bool wrap = true);
// Plain text, escaped.
QString plain(const QString& text, int lineSpacing, bool wrap = true);
// Inline runs: emphasis, strong emphasis, strikethrough, inline code in the fixed-pitch family,
// links in `linkColor` carrying their destination.
QString runs(const std::vector<InlineRun>& runs, const QColor& linkColor, const QString& codeFamily);

}  // namespace richtext

}  // namespace quillbay::app
