#pragma once

#include <QAbstractButton>

namespace quillbay::app::kit {

// An on/off switch: a capsule track with a round white knob, the track in actionInk when on. With a
// label, the label sits at the leading edge in ink and the switch at the trailing edge, and the label is
// also the name assistive technology reads; without one, the widget is the switch alone, at its fixed
// size. Pressed, the track darkens; with the keyboard focus, a ring in actionInk at 50 % surrounds it as
// far as the widget leaves room. Disabled, the whole is drawn at half opacity.
class Switch : public QAbstractButton {
  Q_OBJECT
public:
  // The track's size: 30×18 for rows of a list, 38×22 beside a heading or as a setting of its own.
  enum class Size { small, regular };
  // outlined: a hairline around the track, off at ink 12 %, a flat knob (the agent screens).
  // raised: no outline, off at ink 16 %, the knob on a faint shadow (the sync panel).
  enum class Look { outlined, raised };

  explicit Switch(Size size = Size::regular, Look look = Look::outlined, QWidget* parent = nullptr);
  Switch(const QString& label, Size size, Look look, QWidget* parent = nullptr);

  QSize trackSize() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  Size size_;
  Look look_;
};

}  // namespace quillbay::app::kit
