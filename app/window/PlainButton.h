#pragma once

#include <QAbstractButton>


namespace views {

// A button that draws only its content: its icon centred when it has no layout of its own, or
// nothing at all (its child widgets are the label). The platform's plain button style.
class PlainButton : public QAbstractButton {
  Q_OBJECT
public:
  explicit PlainButton(QWidget* parent = nullptr);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace views
