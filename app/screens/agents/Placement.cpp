/*
 * Tells from the path's text and one environment variable whether the program runs from a place
 * that will not last.
 */
#include "app/screens/agents/Placement.h"

#include <string>

namespace quillbay::app {

bool runsFromTemporaryMount(const std::filesystem::path& executable, bool appImage) {
  if (appImage) return true;
  std::string path = executable.string();
  // The closing slash matters: "/tmpfiles/Quillbay" does not start with "/tmp/".
  for (const char* prefix : {"/tmp/", "/var/tmp/", "/dev/shm/"})
    if (path.starts_with(prefix)) return true;
  return false;
}

bool runningAsAppImage(const quillbay::Host& host) { return host.variable("APPIMAGE").has_value(); }

}  // namespace quillbay::app
