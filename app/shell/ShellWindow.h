#pragma once

#include <QMainWindow>

class QAction;

namespace quillbay::app {

class AppUpdates;

// The application's one window ("library", first 1180x750, never smaller than 960x555 of content).
// It shows the content it is given, takes the content's window title as its own (the desktop adds
// " — Quillbay"), quits on Ctrl+Q and, only with an update controller, has a "Quillbay" menu with
// the update commands.
class ShellWindow : public QMainWindow {
  Q_OBJECT
public:
  static constexpr QSize defaultSize{1180, 750};
  static constexpr QSize minimumContentSize{960, 555};

  ShellWindow(AppUpdates& updates, QWidget* content, QWidget* parent = nullptr);
  QWidget* content() const { return centralWidget(); }
  QAction* checkForUpdatesAction() const { return check_; }
  QAction* automaticChecksAction() const { return automatic_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void addUpdateMenu(AppUpdates& updates);
  QAction* check_ = nullptr;
  QAction* automatic_ = nullptr;
};

}  // namespace quillbay::app
