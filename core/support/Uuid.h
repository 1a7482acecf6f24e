#pragma once

#include <string>

namespace quillbay {

// A random version-4 UUID in canonical upper-case text (36 characters).
std::string makeUuid();

} // namespace quillbay
