#pragma once

#include "core/usage/CallTable.h"
#include "core/usage/UsageReport.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay {

class LineRecogniser;

// One session file found by discovery.
struct SessionSource {
    std::filesystem::path url;
    UsageTime modified;
    std::uint64_t size;
};

// The working state of one agent's pass over its session folder: discovery, newest-first order,
// the reading budget, and the call table the recogniser fills. Used by one call, then dropped.
// Never throws out of read(); whatever it could not see sets partial().
class SessionScan {
public:
    static constexpr int deepestFolder = 8;
    static constexpr std::uint64_t readingBudget = 536870912;  // bytes per agent

    // `stop` is looked at before each file and after each chunk read. `budget`: the bytes one pass
    // reads at most (tests give a small one).
    SessionScan(Agent agent, UsageTime start, UsageTime now, std::stop_token stop = {},
                std::uint64_t budget = readingBudget);
    ~SessionScan();
    SessionScan(const SessionScan&) = delete;
    SessionScan& operator=(const SessionScan&) = delete;

    // The report of `days` (30, else 7) calendar days up to `now`, for one agent or both, reading the
    // agents' folders named by `environment` (an empty value counts as present) or under `user`.
    // `zone`: a zone name of the system's zone data, empty for the user's zone. Never throws.
    static UsageReport usage(const std::filesystem::path& user, int days, std::optional<Agent> agent, UsageTime now,
                             const std::map<std::string, std::string>& environment, std::stop_token stop = {},
                             const std::string& zone = "");
    // The folder an agent's sessions are kept in: its variable's value or the home's default, then
    // "projects" (Claude Code) or "sessions" (Codex).
    static std::filesystem::path folder(Agent agent, const std::filesystem::path& user,
                                        const std::map<std::string, std::string>& environment);

    // One agent's pass: discovery, order, reading within the budget. Files may be read on several
    // threads; the table ends as the one file-by-file reading gives.
    void read(const std::filesystem::path& folder);
    // Adds the session files under `folder` to sources().
    void discover(const std::filesystem::path& folder, int depth);
    // Reads `count` bytes of `file` from `offset` and parses every line into the table; throws.
    void readLines(const std::filesystem::path& file, std::uint64_t offset, std::uint64_t count);
    // Recognises the events of one line into the table.
    void parse(std::string_view line);

    Agent agent() const { return agent_; }
    bool partial() const { return partial_; }
    int files() const { return files_; }
    const std::vector<SessionSource>& sources() const { return sources_; }
    const CallTable& calls() const { return calls_; }
    std::vector<UsageEvent> takeEvents() { return calls_.takeEvents(); }

private:
    Agent agent_;
    UsageTime start_;
    UsageTime now_;
    std::stop_token stop_;
    std::uint64_t budget_;
    CallTable calls_;
    bool partial_ = false;
    int files_ = 0;
    std::vector<SessionSource> sources_;
    std::unique_ptr<LineRecogniser> recogniser_;  // for readLines and parse on this thread
};

}  // namespace quillbay
