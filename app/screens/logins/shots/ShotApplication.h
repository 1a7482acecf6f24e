#pragma once

// What the screenshot programs share: an offscreen application with private settings and the kit installed
// with DejaVu Sans pinned, waiting on the event loop, and saving a grabbed widget.
#include "kit/Kit.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <iostream>
#include <memory>

class ShotApplication {
public:
  ShotApplication(int& argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    QApplication::setOrganizationName(QStringLiteral("Quillbay"));
    QApplication::setApplicationName(QStringLiteral("Quillbay"));
    app_ = std::make_unique<QApplication>(argc, argv);
    Kit::install();
    pinFontFamily();
  }

  // Serves the event loop until `condition` holds (or the time passes), then a little more for painting.
  template <typename Condition>
  static void serveUntil(Condition condition, int milliseconds = 60000) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(2);
    }
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }

  static void save(QWidget& widget, const QString& path) {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    widget.grab().save(path);
    std::cout << path.toStdString() << "\n";
  }

private:
  QTemporaryDir config_;
  std::unique_ptr<QApplication> app_;
};
