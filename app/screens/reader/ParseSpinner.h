#pragma once

#include <QWidget>

// A small indeterminate progress indicator: an arc in the muted colour turning once a second.
class ParseSpinner : public QWidget {
  Q_OBJECT
public:
  explicit ParseSpinner(int side = 16, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {side_, side_}; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  int side_;
  int angle_ = 0;
  int timer_ = 0;
};
