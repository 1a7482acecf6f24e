#pragma once

#include <QWidget>

class QVariantAnimation;

// A small progress spinner: an arc turning once a second, in the muted colour.
class Spinner : public QWidget {
  Q_OBJECT
public:
  explicit Spinner(int size, QWidget* parent = nullptr);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  int size_;
  qreal angle_ = 0;
  QVariantAnimation* turn_;
};
