#pragma once

#include <QColor>
#include <QToolButton>
#include <QVariantAnimation>

namespace quillbay::app {

// The page's copy button: a borderless 24 × 24 target drawing one symbol. A new symbol fades in
// over the old one with an ease-out of 0.15 s, growing from 0.9 of its size unless motion is reduced.
class CopyButton : public QToolButton {
  Q_OBJECT
public:
  explicit CopyButton(QWidget* parent = nullptr);
  void setSymbol(const QString& symbol, const QColor& color);
  QString symbol() const { return symbol_; }
  QSize sizeHint() const override { return {24, 24}; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString symbol_, previous_;
  QColor color_, previousColor_;
  QVariantAnimation swap_;
};

}  // namespace quillbay::app
