/*
 * Makes a top-aligned wrapping label that keeps QLabel's minimum width but reports a minimum
 * height of zero.
 */
#include "app/screens/reader/WrappingLabel.h"

#include <QWidget>

namespace quillbay::app {

WrappingLabel::WrappingLabel(QWidget* parent) : QLabel(parent) {
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QSize WrappingLabel::minimumSizeHint() const { return {QLabel::minimumSizeHint().width(), 0}; }

}  // namespace quillbay::app
