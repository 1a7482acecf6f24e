#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

class QWidget;

namespace quillbay::app {

// Fonts and colours of the screens' own text, at the sizes the layouts give in pixels.
namespace textlook {

// The application's sans serif at `pixels`.
QFont sans(int pixels, QFont::Weight weight = QFont::Normal);
// The fixed-pitch family at `pixels`.
QFont mono(int pixels, QFont::Weight weight = QFont::Normal);

}  // namespace textlook

// A label whose text wraps to its width. QLabel's own minimum height for wrapped text is measured
// at a narrow width, which leaves tall gaps under short paragraphs in a column; here the height
// comes from heightForWidth alone, and the text sits at the top.
class WrappingLabel : public QLabel {
  Q_OBJECT
public:
  explicit WrappingLabel(QWidget* parent = nullptr);
  QSize minimumSizeHint() const override;
};

}  // namespace quillbay::app
