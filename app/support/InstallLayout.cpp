/*
 * Derives the paths of an install from the executable's path by string work, and keeps one
 * process-wide layout. current() returns a reference to it and setCurrent() overwrites it in
 * place, so references taken earlier see the new layout too.
 */
#include "app/support/InstallLayout.h"

#include <QDir>
#include <QFileInfo>
#include <climits>
#include <unistd.h>

namespace quillbay::app {

InstallLayout InstallLayout::fromExecutable(const QString& executable) {
  InstallLayout layout;
  // Folds `..` steps first: /opt/quillbay/bin/../bin/Quillbay becomes /opt/quillbay/bin/Quillbay,
  // which gives the root /opt/quillbay.
  layout.executable_ = QDir::cleanPath(executable);
  // bin/Quillbay: the root is the folder above bin.
  layout.root_ = QDir::cleanPath(QFileInfo(layout.executable_).absolutePath() + QStringLiteral("/.."));
  return layout;
}

namespace {

InstallLayout& running() {
  static InstallLayout layout = [] {
    char buffer[PATH_MAX];
    // readlink writes no terminating null, so the text is cut by the returned length; on failure
    // that is -1 and the path stays empty.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    QString path = length > 0 ? QString::fromLocal8Bit(buffer, int(length)) : QString();
    return InstallLayout::fromExecutable(path);
  }();
  return layout;
}

}  // namespace

const InstallLayout& InstallLayout::current() { return running(); }

void InstallLayout::setCurrent(const InstallLayout& layout) { running() = layout; }

QString InstallLayout::mcpServer() const { return root_ + QStringLiteral("/libexec/quillbay/QuillbayMCP"); }

QString InstallLayout::resources() const { return root_ + QStringLiteral("/share/quillbay"); }

}  // namespace quillbay::app
