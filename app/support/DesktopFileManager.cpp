/*
 * Asks the session's file manager over D-Bus to show a file selected, and opens the folder through
 * the injected opener when that fails. reveal() takes the fallback at once if the bus is not
 * connected, or later, from the reply's callback, if the call ends in an error. openFolder() goes
 * straight to the opener.
 */
#include "app/support/DesktopFileManager.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFile>

namespace quillbay::app {

namespace {

// fromLocalFile escapes what a URL would misread, so a `#` in a file name stays part of the path.
QUrl address(const std::filesystem::path& path) {
  return QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path.string())));
}

}  // namespace

DesktopFileManager::DesktopFileManager(QDBusConnection bus, Opener open, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), open_(open ? std::move(open) : Opener(&QDesktopServices::openUrl)) {}

void DesktopFileManager::reveal(const std::filesystem::path& file) {
  std::filesystem::path folder = file.parent_path();
  if (!bus_.isConnected()) {
    open_(address(folder));
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                     "org.freedesktop.FileManager1", "ShowItems");
  call << QStringList{address(file).toString(QUrl::FullyEncoded)} << QString();
  // Asynchronous: a file manager started on demand must not hold the window.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 10'000), this);
  // The reply comes after reveal() has returned, so `folder` is captured by value. A call
  // unanswered for ten seconds also finishes as an error and opens the folder.
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, folder](QDBusPendingCallWatcher* finished) {
    if (finished->isError()) open_(address(folder));
    // Deferred because the watcher is still emitting the signal this lambda handles.
    finished->deleteLater();
  });
}

void DesktopFileManager::openFolder(const std::filesystem::path& folder) { open_(address(folder)); }

}  // namespace quillbay::app
