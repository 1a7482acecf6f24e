#pragma once

// The few pieces of the visual kit the agent screens draw with, kept local until the shared kit
// is on main; every screen here reaches them through this one header so the swap is one file.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <optional>
#include <vector>

namespace kit {

enum class Colour { paper, surface, ink, muted, vermilion, actionInk, onAction, connected, hairline, red };
// The colour for the appearance in use (dark when the application palette's window is dark).
QColor colour(Colour colour);
bool darkAppearance();

enum class TextStyle { body, callout, caption, headline, title2, title };
QFont font(TextStyle style, bool monospaced = false);

// A system symbol of the Parts drawn from the Material Icons font.
QIcon symbolIcon(const char* symbol, const QColor& colour, int size = 16);
QLabel* symbolLabel(const char* symbol, const QColor& colour, int size = 16, QWidget* parent = nullptr);

// The card look: a rounded surface with a hairline border and a faint shadow, painted behind children.
class Card : public QWidget {
  Q_OBJECT
public:
  explicit Card(int radius, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  int radius_;
};

// The inline result message.
class Notice : public QWidget {
  Q_OBJECT
public:
  Notice(const QString& text, bool success, QWidget* parent = nullptr);
  QString text() const;
  bool success() const { return success_; }

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QLabel* message_;
  bool success_;
};

// Segmented chooser: one segment per label, the selected one on a raised capsule.
class ChoiceBar : public QWidget {
  Q_OBJECT
public:
  struct Segment {
    QString label;
    const char* symbol = nullptr;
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

// The application's action buttons; primary is the main action of a page.
void actionStyle(QPushButton* button, bool prominent = false);
void primaryActionStyle(QPushButton* button);
// The destructive confirmation: prominent, tinted red.
void destructiveStyle(QPushButton* button);

// An agent's or server's icon: a rounded tile with a monogram, or the plug symbol without one.
QWidget* providerIcon(const QString& monogram, const QColor& brand, int size, QWidget* parent = nullptr);
QWidget* agentIcon(bool codex, int size, QWidget* parent = nullptr);
QWidget* serverIcon(const QString& address, int size, QWidget* parent = nullptr);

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

// Takes a widget off screen and out of its parent's children now, and deletes it once control
// returns to the event loop (it may be the sender of the signal being handled).
void retire(QWidget* widget);

QWidget* divider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

}  // namespace kit
