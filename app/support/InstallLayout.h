#pragma once

#include <QString>

namespace quillbay::app {

// Where Quillbay's parts sit relative to the running executable, the same in the build tree and in
// an install:  <root>/bin/Quillbay, <root>/libexec/quillbay/QuillbayMCP, <root>/share/quillbay/.
class InstallLayout {
public:
  // From the executable's absolute path; nothing is read from disk.
  static InstallLayout fromExecutable(const QString& executable);
  // From /proc/self/exe, read once.
  static const InstallLayout& current();
  // Tests and tools that run from elsewhere point the application at another tree; call it before
  // anything reads the resources.
  static void setCurrent(const InstallLayout& layout);

  QString executable() const { return executable_; }
  QString root() const { return root_; }
  // The absolute path written into the agents' configuration.
  QString mcpServer() const;
  // Brand artwork, ProviderIcons/ and, when shipped, Gateway/.
  QString resources() const;

private:
  QString executable_;
  QString root_;
};

}  // namespace quillbay::app
