#pragma once

#include <QString>

#include <string_view>

namespace quillbay::app {

// The core's UTF-8 text as Qt's.
inline QString qt(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace quillbay::app
