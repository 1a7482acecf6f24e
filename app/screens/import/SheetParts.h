#pragma once

// Small widgets of the import sheet, each following the colour scheme at paint time.
#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>

namespace quillbay::app {

using ColourOf = QColor (*)();

// A catalog row's icon tile: the symbol in actionInk on vermilion at 9 %, 40 square, radius 10.
class SymbolTile : public QWidget {
  Q_OBJECT
public:
  explicit SymbolTile(QString symbol, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString symbol_;
};

// A borderless button drawn as a link: its text in actionInk, underlined while hovered.
class LinkButton : public QPushButton {
  Q_OBJECT
public:
  LinkButton(const QString& text, const QFont& font, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent* event) override;
};

// Wrapped text cut to at most `lines` lines, the last one ending in an ellipsis when cut.
class ClampedLabel : public QLabel {
  Q_OBJECT
public:
  ClampedLabel(QString text, int lines, QWidget* parent = nullptr);
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  QString clamped(int width, int* height) const;

  QString full_;
  int lines_;
};

}  // namespace quillbay::app
