#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace quillbay::app {

// The "content unavailable" notice of the detail column: a large muted symbol, a title, an
// optional description and an optional button, centred.
class UnavailableNotice : public QWidget {
  Q_OBJECT
public:
  UnavailableNotice(const QString& symbol, const QString& title, const QString& description = {},
                    const QString& action = {}, QWidget* parent = nullptr);

  QLabel* title() const { return title_; }
  QLabel* description() const { return description_; }
  QPushButton* action() const { return action_; }

signals:
  void triggered();

private:
  void recolour();

  QString symbolName_;
  QLabel* symbol_;
  QLabel* title_;
  QLabel* description_;
  QPushButton* action_ = nullptr;
};

}  // namespace quillbay::app
