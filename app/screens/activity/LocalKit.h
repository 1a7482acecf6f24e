#pragma once

// Pieces the agent screens need that the shared kit does not offer yet (the notice, the segmented
// chooser, the spinner) and a few small helpers over it. Kept in one place so they can move into
// the kit as one change.
#include "kit/Kit.h"
#include "kit/Motion.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

#include <vector>

namespace kit {

// The monospaced face at a text style's size.
QFont monospaced(TextStyle style);
// A text in a colour of the palette; plain text, never rich.
QLabel* text(const QString& content, TextStyle style, const QColor& colour, bool wraps = false);
// A symbol as a fixed-size picture.
QLabel* symbolLabel(const QString& symbol, const QColor& colour, int size = 16, QWidget* parent = nullptr);
// A symbol and a text in one row.
QWidget* labelled(const QString& symbol, const QString& title, TextStyle style = TextStyle::headline);

// The inline result message: a tinted box with the success or warning symbol.
class Notice : public QWidget {
  Q_OBJECT
public:
  Notice(const QString& text, bool success, QWidget* parent = nullptr);
  QString text() const;
  bool success() const { return success_; }

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // The message's own height at `width`, at most 86: past that it scrolls.
  void fitMessage(int width);

  QLabel* message_;
  QScrollArea* scroll_;
  bool success_;
};

// Segmented chooser: one segment per label, the selected one on a raised capsule.
class ChoiceBar : public QWidget {
  Q_OBJECT
public:
  struct Segment {
    QString label;
    QString symbol;
  };
  ChoiceBar(std::vector<Segment> segments, int selection, QWidget* parent = nullptr);
  int selection() const { return selection_; }
  void setSelection(int selection);
  QPushButton* segment(int index) const { return buttons_[index]; }

signals:
  void selected(int index);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  void restyle();
  std::vector<Segment> segments_;
  std::vector<QPushButton*> buttons_;
  int selection_;
};

// A switch-style toggle: a capsule track with a round knob, in the action colour when on.
class Switch : public QAbstractButton {
  Q_OBJECT
public:
  explicit Switch(bool small = false, QWidget* parent = nullptr);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  bool small_;
};

// The destructive confirmation: the prominent look tinted red.
void destructiveStyle(QPushButton* button);

// A small spinning progress indicator.
class Spinner : public QWidget {
public:
  explicit Spinner(int size = 16, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent*) override;
  void timerEvent(QTimerEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

private:
  int angle_ = 0;
  int timer_ = 0;
};

// Fades a newly shown widget in with an ease-out curve; nothing when motion is reduced.
void fadeIn(QWidget* widget, int milliseconds);

// A hairline rule.
QWidget* divider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

// Takes a widget off screen and out of its parent's children now, and deletes it once control
// returns to the event loop (it may be the sender of the signal being handled).
void retire(QWidget* widget);

}  // namespace kit
