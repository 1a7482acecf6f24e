#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace quillbay::app::kit {

// A symbol of the kit's table, centred in a fixed square box, in a colour read again at every paint and
// repainted when the scheme changes.
class SymbolGlyph : public QWidget {
  Q_OBJECT
public:
  // The box is `pixelSize` wide, rounded up, unless `setSide` says otherwise.
  SymbolGlyph(const QString& symbol, qreal pixelSize, std::function<QColor()> colour, QWidget* parent = nullptr);
  void setSide(int side);
  // Drawn at half opacity while disabled (off unless asked: some screens disable whole panels).
  void setFadesWhenDisabled(bool fades);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString symbol_;
  qreal pixelSize_;
  std::function<QColor()> colour_;
  int side_;
  bool fades_ = false;
};

}  // namespace quillbay::app::kit
