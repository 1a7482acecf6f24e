#include "agents/Placement.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

bool runsFromTemporaryMount(const std::filesystem::path& executable, bool appImage) {
  if (appImage) return true;
  std::string path = executable.string();
  for (const char* prefix : {"/tmp/", "/var/tmp/", "/dev/shm/"})
    if (path.starts_with(prefix)) return true;
  return false;
}

std::filesystem::path runningExecutable() {
  std::string buffer(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0) return {};
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

bool runningAsAppImage() { return std::getenv("APPIMAGE") != nullptr; }
