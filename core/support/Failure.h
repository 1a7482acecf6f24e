#pragma once

#include <stdexcept>
#include <string>

namespace quillbay {

// What a failure is about, so that a screen decides what to offer without comparing sentences.
enum class FailureKind {
    other,
    busy,              // the library lock is held by another operation
    changedElsewhere,  // what was read before changed meanwhile: read it again
    invalidInput,      // the text, address or file given is not acceptable
    missingTool,       // a program the operation needs is not installed
};

// The core's one error type: a complete user-facing sentence, shown unchanged.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message, FailureKind kind = FailureKind::other)
        : std::runtime_error(message), kind_(kind) {}
    std::string errorDescription() const { return what(); }
    FailureKind kind() const { return kind_; }

private:
    FailureKind kind_;
};

// The JSON reader's own error: text that is not JSON (or a bare top-level value
// where a container is required). Not a Failure: callers pass it through.
class JsonSyntaxError : public std::runtime_error {
public:
    JsonSyntaxError(std::size_t line, std::size_t column);
    std::size_t line;
    std::size_t column;
};

}  // namespace quillbay
