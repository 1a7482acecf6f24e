#pragma once

// Small pieces the logins page and the sync panel draw with, beside the kit's own.
#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>

// A label in one of the palette's text colours, following the scheme as it changes.
class ToneLabel : public QLabel {
  Q_OBJECT
public:
  enum class Tone { ink, muted, connected };
  explicit ToneLabel(const QString& text = {}, Tone tone = Tone::ink, QWidget* parent = nullptr);
  void setTone(Tone tone);
  Tone tone() const { return tone_; }
  // Wrapping text with `extra` pixels between its lines.
  void setSpacedText(const QString& text, int extra);
  // The text as the user reads it, without the markup that spaces its lines.
  QString plainText() const { return plain_.isNull() ? text() : plain_; }
  QColor color() const;

protected:
  void changeEvent(QEvent* event) override;

private:
  void restyle();
  Tone tone_;
  QString plain_;
  int extra_ = 0;
};

// The platform's empty-state view: a large muted symbol, a title and a description, centred.
class EmptyState : public QWidget {
  Q_OBJECT
public:
  EmptyState(const QString& title, const QString& symbol, const QString& description, QWidget* parent = nullptr);
};

// A small indeterminate progress indicator followed by a muted text.
class ProgressLine : public QWidget {
  Q_OBJECT
public:
  explicit ProgressLine(const QString& text = {}, QWidget* parent = nullptr);
  void setText(const QString& text);
  QString text() const;

private:
  ToneLabel* label_;
};

// The monospaced font at a text style's size.
QFont monospacedFont(int pixelSize);
