#pragma once

#include "app/kit/Surface.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVariantAnimation>
#include <QWidget>

class QVBoxLayout;

namespace quillbay::app {

// Small pieces the usage page draws with.

// A card (raisedSurface, radius 12) whose content is laid out in a vertical stack with `padding`
// on every side and `spacing` between its rows.
class Card : public kit::RaisedSurface {
  Q_OBJECT
public:
  Card(int padding, int spacing, QWidget* parent = nullptr);
  QVBoxLayout* rows() const { return rows_; }

private:
  QVBoxLayout* rows_;
};

// One metric: its title in muted over its value in the title font, bold. An integer value counts up to
// its new figure (at once when motion is reduced).
class MetricCard : public Card {
  Q_OBJECT
public:
  MetricCard(QWidget* parent = nullptr);
  void setMetric(const QString& title, const QString& value, bool reduced);
  QString title() const { return title_->text(); }
  // The value the card ends on; the label may still be counting towards it.
  QString value() const { return value_; }
  QString shownValue() const { return valueLabel_->text(); }

private:
  QLabel* title_;
  QLabel* valueLabel_;
  QString value_;
  QVariantAnimation count_;
};

// The heading of a disclosure group: a chevron (turned down when open) and the title in ink. It is
// checked while open.
class DisclosureToggle : public QAbstractButton {
  Q_OBJECT
public:
  DisclosureToggle(const QString& title, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  void setOpen(bool open);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool open_ = false;
};

// A card with a heading that opens and closes the rows below it (closed at first).
class DisclosureGroup : public Card {
  Q_OBJECT
public:
  DisclosureGroup(const QString& title, QWidget* parent = nullptr);
  QVBoxLayout* content() const { return content_; }
  bool isOpen() const { return open_; }
  void setOpen(bool open);
  DisclosureToggle* toggle() const { return toggle_; }

private:
  DisclosureToggle* toggle_;
  QWidget* body_;
  QVBoxLayout* content_;
  bool open_ = false;
};

}  // namespace quillbay::app
