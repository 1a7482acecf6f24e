#pragma once

#include <QAbstractButton>

namespace quillbay::app::kit {

// The platform's plain button: it draws only its content. With a text, that text in the accent colour
// (underlined while focused); otherwise its icon centred, or nothing when it has a layout of its own
// (its child widgets are the label).
class PlainButton : public QAbstractButton {
  Q_OBJECT
public:
  explicit PlainButton(QWidget* parent = nullptr);
  // A text button in the body font, as wide as its text.
  explicit PlainButton(const QString& text, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillbay::app::kit
