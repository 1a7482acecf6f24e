#pragma once

#include <QToolButton>

namespace quillbay::app::kit {

// An action button with a menu, drawn like the kit's action buttons (ActionStyle) instead of
// Fusion's square split button: one rounded shape holding the symbol and text, then, after a
// hairline, a chevron. A click on the text part is `clicked`; on the chevron part it opens the menu.
class MenuActionButton : public QToolButton {
  Q_OBJECT
public:
  static constexpr int chevronWidth = 24;

  explicit MenuActionButton(QWidget* parent = nullptr);
  // A symbol from Symbols drawn before the text in the label's colour.
  void setSymbol(const QString& symbol);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  // The rounded shape, and its chevron part, inside the widget (the rest is room for the shadow).
  QRectF shape() const;
  QRectF chevronPart() const;

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool hitButton(const QPoint& position) const override;

private:
  QString symbol_;
  bool menuDown_ = false;
};

}  // namespace quillbay::app::kit
