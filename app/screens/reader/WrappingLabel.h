#pragma once

#include <QLabel>

class QWidget;

namespace quillbay::app {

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
