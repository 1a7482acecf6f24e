#pragma once

#include <stdexcept>
#include <string>

namespace quillbay {

// The core's one error type: a complete user-facing sentence, shown unchanged.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
    std::string errorDescription() const { return what(); }
};

// The JSON reader's own error: text that is not JSON (or a bare top-level value
// where a container is required). Not a Failure: callers pass it through.
class JsonSyntaxError : public std::runtime_error {
public:
    JsonSyntaxError(std::size_t line, std::size_t column);
    std::size_t line;
    std::size_t column;
};

} // namespace quillbay
