#pragma once

#include "app/support/FileManager.h"

#include <QDBusConnection>
#include <QObject>
#include <QUrl>

#include <functional>

namespace quillbay::app {

// The desktop's file manager through org.freedesktop.FileManager1 on the session bus; when no file
// manager answers ShowItems, the file's folder is opened instead.
class DesktopFileManager : public QObject, public FileManager {
public:
  using Opener = std::function<bool(const QUrl&)>;

  // `open` opens a folder's address (QDesktopServices::openUrl unless a test gives another).
  explicit DesktopFileManager(QDBusConnection bus = QDBusConnection::sessionBus(), Opener open = {},
                              QObject* parent = nullptr);

  void reveal(const std::filesystem::path& file) override;
  void openFolder(const std::filesystem::path& folder) override;

private:
  QDBusConnection bus_;
  Opener open_;
};

}  // namespace quillbay::app
