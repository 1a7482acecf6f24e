#pragma once

#include <filesystem>
#include <string>

namespace quillbay::app {

// The whole text of a file chosen for import. Throws std::system_error (the C library's text) when it
// cannot be read, and a sentence of our own when it is not a regular file or not UTF-8.
std::string readUtf8Text(const std::filesystem::path& path);

}  // namespace quillbay::app
