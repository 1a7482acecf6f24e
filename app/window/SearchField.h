#pragma once

#include <QWidget>

class QLineEdit;

namespace quillbay::app {

namespace kit {
class PlainButton;
}  // namespace kit

// The search field over the item list: a capsule holding the search button, the text field and, while
// there is text, the clear button. Escape empties it and gives the focus away; the clear button
// empties it and leaves the focus where it is.
class SearchField : public QWidget {
  Q_OBJECT
public:
  explicit SearchField(QWidget* parent = nullptr);

  QString text() const;
  void setText(const QString& text);  // the window's filter; emits nothing
  void setPlaceholder(const QString& text);
  bool isFocused() const;
  void setFocused(bool focused);

  QLineEdit* editor() const { return edit_; }
  kit::PlainButton* searchButton() const { return search_; }
  kit::PlainButton* clearButton() const { return clear_; }

signals:
  // Typed (or set through assistive technology), cleared by the button or by Escape; not for setText.
  void textEdited(const QString& text);
  void focusedChanged(bool focused);

protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void updateClear();

  kit::PlainButton* search_;
  QLineEdit* edit_;
  kit::PlainButton* clear_;
  bool quiet_ = false;  // while the text changes without being an edit
};

}  // namespace quillbay::app
