#pragma once

#include <QAbstractButton>

// A labelled on/off switch: the label at the leading edge, the switch (a 38×22 pill) at the trailing edge,
// actionInk when on.
class ToggleSwitch : public QAbstractButton {
  Q_OBJECT
public:
  explicit ToggleSwitch(const QString& text, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  static constexpr int trackWidth = 38;
  static constexpr int trackHeight = 22;

protected:
  void paintEvent(QPaintEvent* event) override;
};
