#include "app/screens/reader/LinkPolicy.h"

#include <cctype>
#include <string>

namespace quillbay::app {

bool opensInBrowser(std::string_view address) {
  std::size_t colon = address.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme;
  for (char c : address.substr(0, colon)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "http" || scheme == "https";
}

}  // namespace quillbay::app
