#pragma once

#include <QWidget>

namespace quillbay::app::kit {

// One line of text in the palette's text colour, cut (at the end, or in the middle) when it does not fit;
// the whole text is its help text and its accessible name.
class ElidedLabel : public QWidget {
  Q_OBJECT
public:
  explicit ElidedLabel(const QString& text, Qt::TextElideMode mode = Qt::ElideRight, QWidget* parent = nullptr);
  QString text() const { return text_; }
  void setText(const QString& text);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The text as drawn at the current width.
  QString shownText() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString text_;
  Qt::TextElideMode mode_;
};

}  // namespace quillbay::app::kit
