#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

class QIcon;
class QPainter;

namespace quillbay::app::kit {

// The screens name their icons by the symbol names of the original design ("checkmark.circle.fill");
// every one is drawn from the Material Icons font through this one table.
struct Symbols {
  static QString fontPath();
  static QStringList names();
  // None for a name outside the table.
  static std::optional<char32_t> codePoint(const QString& name);
  // The glyph as text, empty for an unknown name.
  static QString text(const QString& name);
  // The icon font at a pixel size (loaded into the application on first use).
  static QFont font(qreal pixelSize);
  // Draws the symbol centred in `rect`; an unknown name draws nothing.
  static void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color, qreal pixelSize);
  // A square icon of `side` pixels (with a 2x variant) for buttons and actions.
  static QIcon icon(const QString& name, const QColor& color, int side = 16);
};

}  // namespace quillbay::app::kit
