/*
 * Derives fonts from the application's font and the system's fixed-pitch font by setting size and
 * weight, and colours widgets through their palette.
 */
#include "screens/reader/TextLook.h"

#include <QApplication>
#include <QFontDatabase>
#include <QWidget>

namespace textlook {

QFont sans(int pixels, QFont::Weight weight) {
  QFont font = QApplication::font();
  font.setPixelSize(pixels);
  font.setWeight(weight);
  return font;
}

QFont mono(int pixels, QFont::Weight weight) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(pixels);
  font.setWeight(weight);
  return font;
}

void setTextColor(QWidget* widget, const QColor& color) {
  // Changes a copy of the widget's current palette, so the other roles, such as the selection
  // colours, are kept.
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::Text, color);
  widget->setPalette(palette);
}

}  // namespace textlook

WrappingLabel::WrappingLabel(QWidget* parent) : QLabel(parent) {
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QSize WrappingLabel::minimumSizeHint() const { return {QLabel::minimumSizeHint().width(), 0}; }
