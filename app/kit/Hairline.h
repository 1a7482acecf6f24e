#pragma once

#include <QWidget>

namespace quillbay::app::kit {

// A divider: one pixel of the palette's hairline colour, across (or, vertical, down) its space.
class Hairline : public QWidget {
  Q_OBJECT
public:
  explicit Hairline(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
  // Leaves the first `inset` pixels of the line empty, to line up with the content beside it.
  void setInset(int inset);
  int inset() const { return inset_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  Qt::Orientation orientation_;
  int inset_ = 0;
};

// The kit's hairline, sized like the rows it separates.
QWidget* divider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

}  // namespace quillbay::app::kit
