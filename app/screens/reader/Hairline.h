#pragma once

#include <QWidget>

// A divider: one pixel of the palette's hairline colour, across (or, vertical, down) its space.
class Hairline : public QWidget {
  Q_OBJECT
public:
  explicit Hairline(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;
};
