#pragma once

#include <string_view>

namespace quillbay::app {

// Only web addresses leave the reader: the scheme, compared lower-cased, is "http" or "https".
// Anything else (mail, files, custom schemes, relative or scheme-less addresses) is dropped.
bool opensInBrowser(std::string_view address);

}  // namespace quillbay::app
