/*
 * Copies the application's or the system's fixed font and sets its pixel size and weight, and
 * gives a label whose wrapped text asks for no minimum height.
 */
#include "app/screens/reader/TextLook.h"

#include <QApplication>
#include <QFontDatabase>
#include <QWidget>

namespace quillbay::app {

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

}  // namespace textlook

WrappingLabel::WrappingLabel(QWidget* parent) : QLabel(parent) {
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

// Zero height leaves a layout to size the label by heightForWidth; the minimum width is still
// QLabel's.
QSize WrappingLabel::minimumSizeHint() const { return {QLabel::minimumSizeHint().width(), 0}; }

}  // namespace quillbay::app
