#pragma once

#include <QWidget>

namespace quillbay::app::kit {

// Wrapped, centred text with `lineSpacing` extra pixels between its lines, sized for the lines it needs,
// in the palette's text colour (tintText). Its text is also its accessible name.
class SpacedText : public QWidget {
  Q_OBJECT
public:
  SpacedText(const QString& text, int lineSpacing, QWidget* parent = nullptr);

  QString text() const { return text_; }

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
  int lineSpacing_;
};

// Rich text for a wrapping label that shows `text` as typed with its lines `percent` % of their usual
// height apart; `keepsLineBreaks` keeps its line breaks and runs of spaces.
QString lineSpacedMarkup(const QString& text, int percent, bool keepsLineBreaks = false);

}  // namespace quillbay::app::kit
