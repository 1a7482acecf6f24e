#pragma once

#include <QWidget>

class QLabel;
class QScrollArea;

namespace quillbay::app::kit {

// An inline result message: "checkmark.circle.fill" in connected for a success, else
// "exclamationmark.triangle.fill" in the system red, then the text (selectable, wrapping). The row
// is at most 86 high; a longer text scrolls inside it. Padding 12, background the tint at 9 % in a
// rounded rectangle of radius 10.
class Notice : public QWidget {
  Q_OBJECT
public:
  Notice(const QString& text, bool success, QWidget* parent = nullptr);
  QString text() const;
  bool success() const { return success_; }
  void setText(const QString& text);
  void setSuccess(bool success);

  // Shows or hides it with a fade (at once when motion is reduced).
  void fadeIn();
  void fadeOut();

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  static constexpr int padding = 12;
  static constexpr int maximumRowHeight = 86;
  static constexpr int iconSide = 16;
  static constexpr int spacing = 8;
  static constexpr qreal radius = 10;
  // Whether the text needs more than the row's 86 points at this width (and so scrolls).
  bool scrolls() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  QColor tint() const;
  void restyle();
  int textHeight(int width) const;
  void fade(bool in);

  bool success_;
  QLabel* icon_;
  QLabel* message_;
  QScrollArea* scroll_;
};

}  // namespace quillbay::app::kit
