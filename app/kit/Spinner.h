#pragma once

#include <QTimer>
#include <QWidget>

namespace quillbay::app::kit {

// The kit's small progress spinner: 16 wide, or 10 for the mini size; twelve fading spokes in the
// secondary colour. It turns only while visible.
class Spinner : public QWidget {
  Q_OBJECT
public:
  enum class Size { small, mini };
  explicit Spinner(Size size = Size::small, QWidget* parent = nullptr);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  int side_;
  int step_ = 0;
  QTimer timer_;
};

}  // namespace quillbay::app::kit
