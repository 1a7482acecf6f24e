/*
 * Wraps the given content in a main window, mirrors its title and adds the quit shortcut. With an
 * update controller it also builds a menu whose two items send commands to the updates object and
 * take their state back from its signals. Without one, both action pointers stay null.
 */
#include "app/shell/ShellWindow.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenuBar>

#include "app/shell/AppUpdates.h"

namespace quillbay::app {

ShellWindow::ShellWindow(AppUpdates& updates, QWidget* content, QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("library"));
  setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
  content->setMinimumSize(minimumContentSize);
  // The window takes ownership of the content here.
  setCentralWidget(content);
  // Read once now, because the event filter below sees only later title changes.
  setWindowTitle(content->windowTitle().isEmpty() ? QStringLiteral("Quillbay") : content->windowTitle());
  content->installEventFilter(this);

  auto* quit = new QAction(this);
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  quit->setShortcutContext(Qt::ApplicationShortcut);
  connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit);
  // A shortcut works only once its action belongs to a widget; this one is in no menu.
  addAction(quit);

  if (updates.controller()) addUpdateMenu(updates);
  // menuWidget() is null without a menu, where menuBar() would create one. A menu bar 22 high
  // gives 1180x772, leaving the content its 750.
  resize(defaultSize.width(), defaultSize.height() + (menuWidget() ? menuWidget()->sizeHint().height() : 0));
}

void ShellWindow::addUpdateMenu(AppUpdates& updates) {
  QMenu* menu = menuBar()->addMenu(QStringLiteral("Quillbay"));
  check_ = menu->addAction(QStringLiteral("Buscar atualizações…"));
  check_->setEnabled(updates.canCheck());
  connect(check_, &QAction::triggered, &updates, &AppUpdates::checkForUpdates);
  connect(&updates, &AppUpdates::canCheckChanged, check_, &QAction::setEnabled);

  automatic_ = menu->addAction(QStringLiteral("Buscar atualizações automaticamente"));
  automatic_->setCheckable(true);
  automatic_->setChecked(updates.automatic());
  // The check mark shows the layer's setting: choosing the item asks for the opposite and the new
  // value comes back through AppUpdates.
  connect(automatic_, &QAction::triggered, &updates, [this, &updates] {
    // Qt has already flipped the mark when this runs, so it is put back first. With checks on, a
    // click clears the mark, this line restores it, false is requested, and
    // automaticChanged(false) clears it again. If the layer keeps its value, the mark stays right.
    automatic_->setChecked(updates.automatic());
    updates.controller()->setAutomaticallyChecksForUpdates(!updates.automatic());
  });
  connect(&updates, &AppUpdates::automaticChanged, automatic_, &QAction::setChecked);
}

bool ShellWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == centralWidget() && event->type() == QEvent::WindowTitleChange)
    setWindowTitle(centralWidget()->windowTitle());
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace quillbay::app
