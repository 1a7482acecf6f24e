#pragma once

#include <QWidget>


namespace views {

// A one-pixel line in the palette's hairline colour, horizontal or vertical.
class Divider : public QWidget {
  Q_OBJECT
public:
  explicit Divider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace views
