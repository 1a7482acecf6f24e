#pragma once

#include <QString>

namespace quillbay::app {

// Opens an address in the default browser. Callable from any thread: screens' background work (a shared
// login) opens the authorization address as it arrives.
class UrlOpener {
public:
  virtual ~UrlOpener() = default;
  // True when the desktop accepted the address; an address that is not http or https is refused.
  virtual bool open(const QString& url) = 0;
};

}  // namespace quillbay::app
