#pragma once

#include <QWidget>

namespace quillbay::app::kit {

// The title row of the editor and import sheets: the symbol (18, medium, actionInk) in a 38x38 tile
// of radius 11 filled with vermilion at 11 %, then 12 apart the title in the title2 style, bold, on
// one line, elided in the middle.
class SheetHeading : public QWidget {
  Q_OBJECT
public:
  SheetHeading(const QString& title, const QString& symbol, QWidget* parent = nullptr);
  QString title() const { return title_; }
  QString symbol() const { return symbol_; }
  void setTitle(const QString& title);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  static constexpr int tileSide = 38;
  static constexpr qreal tileRadius = 11;
  static constexpr int spacing = 12;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString title_;
  QString symbol_;
};

}  // namespace quillbay::app::kit
