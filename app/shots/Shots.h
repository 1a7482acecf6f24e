#pragma once

// What every screen's pictures share: the folder and the appearances asked for, waiting on the event loop
// and saving a grabbed widget. The offscreen application itself is set up once, in main().
#include "app/kit/Theme.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QThread>
#include <QWidget>

#include <iostream>
#include <vector>

namespace quillbay::app {

struct ShotRun {
  QString folder;                    // this screen's own folder, made before the screen runs
  std::vector<kit::Scheme> schemes;  // the appearances asked for, light before dark
  int width = 0, height = 0;         // the window's size (--size), 0 for its own
  bool empty = false;                // the window over an empty library (--empty)
};

// Serves the event loop until `condition` holds (or the time passes), then a little more for painting.
template <typename Condition>
void serveUntil(Condition condition, int milliseconds = 60000) {
  QDeadlineTimer deadline(milliseconds);
  while (!condition() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

inline void saveShot(QWidget& widget, const QString& path) {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  widget.grab().save(path);
  std::cout << path.toStdString() << "\n";
}

// One function per screen, each in its own source; false when a picture could not be made.
bool galleryShots(const ShotRun& run);
bool windowShots(const ShotRun& run);
bool itemShots(const ShotRun& run);
bool agentShots(const ShotRun& run);
bool loginShots(const ShotRun& run);
bool syncShots(const ShotRun& run);
bool usageShots(const ShotRun& run);
bool importShots(const ShotRun& run);

}  // namespace quillbay::app
