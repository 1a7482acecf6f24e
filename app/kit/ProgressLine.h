#pragma once

#include <QWidget>

namespace quillbay::app::kit {

class ToneLabel;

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

}  // namespace quillbay::app::kit
