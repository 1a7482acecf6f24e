#include "app/screens/reader/LongText.h"

#include "app/kit/TextTint.h"
#include "app/screens/reader/RichText.h"
#include "app/screens/reader/WrappingLabel.h"

#include <QLabel>
#include <QTextBoundaryFinder>

#include <optional>

namespace quillbay::app {

QStringList LongText::pieces(const QString& text, int size) {
  QStringList found;
  std::optional<QTextBoundaryFinder> characters;  // made only for a line longer than a piece
  qsizetype start = 0;
  while (start < text.size()) {
    if (text.size() - start <= size) {
      found << text.mid(start);
      break;
    }
    // With size 1200 and start 0, a line break at 1500 ends the piece there and the next starts at
    // 1501; one at 2400 or beyond is too far.
    qsizetype cut = text.indexOf('\n', start + size);
    qsizetype hardLimit = start + 2 * size;
    if (cut >= 0 && cut < hardLimit) {
      found << text.mid(start, cut - start);
      start = cut + 1;
      continue;
    }
    // One long line: cut after a space, else at a character boundary.
    qsizetype space = text.lastIndexOf(' ', hardLimit);
    cut = space > start ? space + 1 : hardLimit;
    if (!characters) characters.emplace(QTextBoundaryFinder::Grapheme, text);
    characters->setPosition(cut);
    if (!characters->isAtBoundary()) cut = characters->toPreviousBoundary();
    // Stepping back over one huge character could return to start; cutting at the limit keeps the
    // loop advancing.
    if (cut <= start) cut = hardLimit;
    found << text.mid(start, cut - start);
    start = cut;
  }
  return found;
}

LongText::LongText(const QString& text, const QFont& font, const QColor& color, int lineSpacing, bool wrap,
                   QWidget* parent)
    // A piece's height already holds the line distance under its last line, so pieces touch.
    : LazyColumn(0, parent), text_(text), pieces_(pieces(text)) {
  if (pieces_.isEmpty()) pieces_ << QString();
  setRows(pieces_.size(), [this, font, color, lineSpacing, wrap](int index) -> QWidget* {
    auto* label = new WrappingLabel;
    label->setTextFormat(Qt::RichText);
    // The markup reader drops a line break that opens a paragraph: a piece cut between two line
    // breaks would lose its blank line, so that one is doubled.
    const QString& piece = pieces_[index];
    label->setText(richtext::plain(piece.startsWith('\n') ? '\n' + piece : piece, lineSpacing, wrap));
    label->setWordWrap(wrap);
    label->setFont(font);
    kit::setTextColour(label, color);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
  });
}

}  // namespace quillbay::app
