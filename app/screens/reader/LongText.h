#pragma once

#include "app/screens/reader/LazyColumn.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

namespace quillbay::app {

// Plain text of any length, selectable, drawn as consecutive pieces cut after line breaks so that
// laying out a 200,000-character memory or a 1 MB file happens a few kilobytes at a time.
class LongText : public LazyColumn {
  Q_OBJECT
public:
  LongText(const QString& text, const QFont& font, const QColor& color, int lineSpacing, bool wrap = true,
           QWidget* parent = nullptr);

  const QString& text() const { return text_; }

  // The pieces the text is drawn in: each ends where a line did (its line break dropped), or, in a
  // line longer than a piece, at a space or a character boundary.
  static QStringList pieces(const QString& text, int size = 1200);

private:
  QString text_;
  QStringList pieces_;
};

}  // namespace quillbay::app
