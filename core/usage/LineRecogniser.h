#pragma once

#include "core/usage/CallTable.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillbay {

// Where the recogniser's findings go: straight into a call table, or recorded for a later replay.
class UsageSink {
public:
    virtual ~UsageSink() = default;
    virtual void add(UsageSighting sighting) = 0;
    virtual void complete(std::string_view id, bool failed) = 0;
};

// Recognises the MCP calls, skill uses and SKILL.md reads in one line of an agent's session log.
// Lines without a signal are rejected by a byte search before any JSON is parsed. One instance per
// thread at a time (it owns its JSON parsers); the signal table and patterns are shared, built once.
class LineRecogniser {
public:
    LineRecogniser(Agent agent, UsageTime start, UsageTime now);
    ~LineRecogniser();
    LineRecogniser(LineRecogniser&&) noexcept;

    // False only when the line holds a signal but is not a JSON object: the scan is then partial.
    bool recognise(std::string_view line, UsageSink& sink);

    // The byte strings of which a line must hold one to be parsed, in the order they are searched.
    static std::span<const std::string_view> signals();
    static bool hasSignal(std::string_view line);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace quillbay
