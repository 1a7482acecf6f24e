#pragma once

#include <QWidget>

namespace quillbay::app::kit {

// Wrapped, centred text with `lineSpacing` extra pixels between its lines, sized for the lines it needs,
// in the palette's text colour (tintText). Its text is also its accessible name. A fixed or maximum width
// is the width it lays its lines out at, whatever width a layout asks about.
class SpacedText : public QWidget {
  Q_OBJECT
public:
  // How far apart the lines' tops are, before the extra spacing: each line's height rounded up to whole
  // pixels, or the font's own line spacing exactly, so lines may start between pixels.
  enum class Pitch { wholePixels, exact };

  SpacedText(const QString& text, qreal lineSpacing, QWidget* parent = nullptr);

  QString text() const { return text_; }
  Pitch pitch() const { return pitch_; }
  void setPitch(Pitch pitch);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  QString text_;
  qreal lineSpacing_;
  Pitch pitch_ = Pitch::wholePixels;
};

// Rich text for a wrapping label that shows `text` as typed with its lines `percent` % of their usual
// height apart; `keepsLineBreaks` keeps its line breaks and runs of spaces.
QString lineSpacedMarkup(const QString& text, int percent, bool keepsLineBreaks = false);

}  // namespace quillbay::app::kit
