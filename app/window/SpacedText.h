#pragma once

#include <QWidget>


namespace views {

// Wrapped, centred text with extra space between its lines, sized for the lines it needs.
class SpacedText : public QWidget {
  Q_OBJECT
public:
  SpacedText(const QString& text, int lineSpacing, QWidget* parent = nullptr);

  QString text() const { return text_; }
  void setColour(const QColor& colour);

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
  QColor colour_;
};

}  // namespace views
