#pragma once

#include <string>
#include <string_view>

namespace quillbay {

// A random version-4 UUID in canonical upper-case text (36 characters).
std::string makeUuid();
// Whether `text` has the form makeUuid gives: 8-4-4-4-12 upper-case hexadecimal digits.
bool isUuid(std::string_view text);

}  // namespace quillbay
