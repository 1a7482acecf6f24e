#pragma once

#include <QColor>
#include <QLabel>

namespace quillbay::app::kit {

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

}  // namespace quillbay::app::kit
