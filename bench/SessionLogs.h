/*
 * Builds trees of JSON Lines session files whose text, ids and timestamps come from one Generator.
 * generate() chooses a folder and a target size for a file, then appends whole turns until the
 * size is met; claudeTurn() and codexTurn() wrap their payloads in claudeFrame() or codexLine(),
 * which stamp each line. JSON is pasted together without escaping, so Filler may only yield text
 * that is valid inside a JSON string. The clock, the id counter and sinceHuge carry over from line
 * to line. generateLongLines() uses the same pieces but joins its lines itself to hit an exact
 * length.
 */
#pragma once

// Generated session logs of both agents for the usage benchmarks: long assistant lines, tool uses and
// results, skill tags, Codex event and response lines, a line over 2 MiB every 40 MiB or so.
#include "core/usage/Timestamp.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace session_logs {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

// Deterministic filler text: words, paths and code-like runs, never a quote or a backslash.
class Filler {
public:
    // Fills a pool of just over 4 MiB word by word; text() then only copies slices of it. About
    // one word in eleven is followed by a backslash and an n, the JSON escape for a line break,
    // because the text goes into JSON strings as it is.
    explicit Filler(std::uint64_t seed) : random_(seed) {
        const char* words[] = {
            "the",    "function", "returns", "value",  "const", "auto",     "std::vector", "files",  "src/main.cpp",
            "int",    "we",       "should",  "check",  "error", "handling", "{",           "}",      "=>",
            "let",    "import",   "from",    "config", "path",  "test",     "build",       "passes", "update",
            "README", "cargo",    "npm",     "run",    "line",  "42",       "0x1f",        "TODO"};
        while (pool_.size() < (4u << 20)) {
            pool_ += words[random_() % std::size(words)];
            pool_ += random_() % 11 == 0 ? "\\n" : " ";
        }
    }
    // Copies a slice from a random offset. The size must stay below the pool's size minus one, or
    // the modulo is by zero or the subtraction wraps. A slice can end between the backslash and
    // the n of an escape; that backslash is dropped, since it would escape the closing quote added
    // after it, so the result can be a character short.
    std::string text(std::size_t size) {
        std::size_t from = random_() % (pool_.size() - size - 1);
        std::string result = pool_.substr(from, size);
        while (!result.empty() && result.back() == '\\') result.pop_back();
        return result;
    }
    std::uint64_t next() { return random_(); }
    // Both ends are included and low must not exceed high: between(50, 4000) is 50 plus a
    // remainder from 0 to 3950.
    std::size_t between(std::size_t low, std::size_t high) { return low + random_() % (high - low + 1); }

private:
    std::mt19937_64 random_;
    std::string pool_;
};

// The first argument is ignored; stamp() passes an empty one.
inline std::string iso(Steady::time_point, std::chrono::system_clock::time_point t) {
    return quillbay::formatTimestamp(t);
}

struct Generator {
    Filler filler{20261219};
    // Both generating functions replace this start before the first line of each file.
    std::chrono::system_clock::time_point clock = std::chrono::system_clock::now() - std::chrono::hours(24 * 6);
    std::uint64_t counter = 0;
    // Has no default, so it must be set before the first huge() call, which every claudeTurn() and
    // codexTurn() makes; generateLongLines() never gets there.
    std::uint64_t hugeEvery;  // bytes between two lines over 2 MiB
    // generate() adds each turn's size after writing it, so a huge line itself counts towards the
    // next one. The sum runs on across files and from one agent to the other.
    std::uint64_t sinceHuge = 0;

    std::string stamp() {
        // Each line moves the clock on by 50 to 4000 ms, so time rises through a file.
        clock += std::chrono::milliseconds(filler.between(50, 4000));
        return iso({}, clock);
    }
    // One counter serves all prefixes, so two ids from the same generator never share a number.
    std::string id(const char* prefix) { return std::string(prefix) + std::to_string(++counter); }
    std::string text(std::size_t low, std::size_t high) { return filler.text(filler.between(low, high)); }
    // A true answer also restarts the count, so ask only where the long line is then written. With
    // a step of 40 MiB, the first turn to begin after 41,943,040 counted bytes gets it.
    bool huge() {
        if (sinceHuge < hugeEvery) return false;
        sinceHuge = 0;
        return true;
    }

    // The message goes in as it is and must be a complete JSON value. assistant() relies on the
    // line ending in one closing brace and a newline.
    std::string claudeFrame(const std::string& type, const std::string& message) {
        return R"({"parentUuid":")" + id("p-") +
               R"(","isSidechain":false,"userType":"external","cwd":"/home/dev/project","sessionId":"3f2a9c1e-5b7d-4e8f-9a0b-1c2d3e4f5a6b","version":"2.0.14","gitBranch":"main","type":")" +
               type + R"(","message":)" + message + R"(,"uuid":")" + id("u-") + R"(","timestamp":")" + stamp() +
               "\"}\n";
    }
    // Gives a fragment, not an object: two members for assistant() to place among others. The last
    // brace closes the usage object only.
    std::string usage() {
        return R"("model":"claude-sonnet-4-5-20250929","usage":{"input_tokens":)" +
               std::to_string(filler.between(3, 900)) + R"(,"cache_creation_input_tokens":)" +
               std::to_string(filler.between(0, 9000)) + R"(,"cache_read_input_tokens":)" +
               std::to_string(filler.between(0, 90000)) + R"(,"output_tokens":)" +
               std::to_string(filler.between(1, 3000)) + "}";
    }
    std::string assistant(const std::string& content) {
        std::string message = R"({"id":")" + id("msg_") + R"(","type":"message","role":"assistant",)" + usage() +
                              R"(,"content":[)" + content + "]}";
        std::string line = claudeFrame("assistant", message);
        // The last two characters are the closing brace and the newline, so inserting before them
        // makes requestId the last top-level member.
        line.insert(line.size() - 2, R"(,"requestId":")" + id("req_") + "\"");
        return line;
    }

    // One Claude Code turn: user text, long assistant text, a tool use and its result.
    std::string claudeTurn() {
        std::string out;
        out += claudeFrame("user", R"({"role":"user","content":")" + text(100, 2000) + "\"}");
        out += assistant(R"({"type":"text","text":")" + text(2000, 30000) + "\"}");
        // Taken before the call is written, because the tool result further down must repeat the
        // same id.
        std::string use = id("toolu_");
        std::string name;
        std::string input;
        // Remainders 0 to 4 have a case each and 5 to 7 share the default, so three calls in eight
        // are Bash.
        switch (filler.next() % 8) {
        case 0:
            name = "mcp__github__create_issue";
            input = R"({"title":")" + text(10, 80) + "\"}";
            break;
        case 1:
            name = "mcp__linear__search_issues";
            input = R"({"query":")" + text(5, 40) + "\"}";
            break;
        case 2:
            name = "Skill";
            input = R"({"skill":"pdf"})";
            break;
        case 3:
            name = "mcp__quillbay__github__list_pull_requests";
            input = "{}";
            break;
        case 4:
            name = "Read";
            input = R"({"file_path":"/home/dev/project/src/main.cpp"})";
            break;
        default:
            name = "Bash";
            input = R"({"command":")" + text(10, 200) + "\"}";
            break;
        }
        out += assistant(R"({"type":"tool_use","id":")" + use + R"(","name":")" + name + R"(","input":)" + input + "}");
        bool error = filler.next() % 10 == 0;
        // 2,500,000 is above 2 MiB (2,097,152) and still below the size of the filler pool, as
        // Filler::text() requires.
        std::size_t size = huge() ? 2500000 : filler.between(200, 40000);
        out += claudeFrame("user", R"({"role":"user","content":[{"type":"tool_result","tool_use_id":")" + use +
                                       R"(","content":")" + filler.text(std::min<std::size_t>(size, 3000000)) +
                                       R"(","is_error":)" + (error ? "true" : "false") + "}]}");
        return out;
    }

    std::string codexLine(const std::string& type, const std::string& payload) {
        return R"({"timestamp":")" + stamp() + R"(","type":")" + type + R"(","payload":)" + payload + "}\n";
    }
    // One Codex turn: user input (sometimes with a skill tag), reasoning, a tool call and its output.
    std::string codexTurn() {
        std::string out;
        // The doubled backslashes put a JSON line break between the tags; a real newline here
        // would split the record over two lines.
        std::string input = filler.next() % 6 == 0
                                ? "<skill>\\n<name>pdf</name>\\n<path>/home/dev/.codex/skills/pdf/SKILL.md</path>\\n" +
                                      text(200, 3000) + "</skill>"
                                : text(100, 2000);
        out +=
            codexLine("response_item",
                      R"({"type":"message","role":"user","content":[{"type":"input_text","text":")" + input + "\"}]}");
        out += codexLine("response_item",
                         R"({"type":"reasoning","summary":[],"encrypted_content":")" + text(1000, 8000) + "\"}");
        out += codexLine("event_msg", R"({"type":"agent_message","message":")" + text(500, 20000) + "\"}");
        std::string call = id("call_");
        switch (filler.next() % 4) {
        case 0:
            // This kind of call takes two lines: the call itself, then an event with the same
            // call_id that names server and tool separately.
            out += codexLine(
                "response_item",
                R"({"type":"function_call","name":"create_issue","namespace":"mcp__github","arguments":"{}","call_id":")" +
                    call + "\"}");
            out += codexLine(
                "event_msg",
                R"({"type":"mcp_tool_call_end","call_id":")" + call +
                    R"(","invocation":{"server":"github","tool":"create_issue"},"result":{"Ok":{"content":[],"isError":false}}})");
            break;
        case 1:
            // The arguments are JSON held in a JSON string, so their inner quotes keep a backslash
            // in the output.
            out += codexLine(
                "response_item",
                R"({"type":"function_call","name":"exec_command","arguments":"{\"cmd\":\"sed -n '1,200p' /home/dev/.codex/skills/pdf/SKILL.md\"}","call_id":")" +
                    call + "\"}");
            break;
        default:
            out += codexLine("response_item",
                             R"({"type":"function_call","name":"exec_command","arguments":"{\"cmd\":\"rg -n )" +
                                 text(5, 30) + R"(\"}","call_id":")" + call + "\"}");
            break;
        }
        std::size_t size = huge() ? 2500000 : filler.between(200, 30000);
        out += codexLine("response_item", R"({"type":"function_call_output","call_id":")" + call + R"(","output":")" +
                                              filler.text(std::min<std::size_t>(size, 3000000)) + "\"}");
        out += codexLine("event_msg", R"({"type":"token_count","info":{"total_token_usage":{"input_tokens":12000}}})");
        return out;
    }
};

// Writes `megabytes` of session logs (a line over 2 MiB every 40 MiB or so), half each agent's, under home/.claude and home/.codex.
inline std::vector<fs::path> generate(const fs::path& home, std::uint64_t megabytes,
                                      std::vector<fs::path>& claudeFiles) {
    Generator generator;
    generator.hugeEvery = 40ull << 20;
    std::vector<fs::path> files;
    // A shift by 19 is a megabyte count times 2^20, halved: 100 gives 52,428,800 bytes for each
    // agent. With 0 no file is made.
    std::uint64_t half = megabytes << 19;
    for (int agent = 0; agent < 2; ++agent) {
        std::uint64_t written = 0;
        for (int n = 0; written < half; ++n) {
            // The folder number wraps (seven projects, nine days) but the file name holds n
            // itself, so no two paths are the same. The day folder does not follow the timestamps
            // inside the file.
            fs::path file = agent == 0 ? home / ".claude" / "projects" / ("-home-dev-project" + std::to_string(n % 7)) /
                                             ("session-" + std::to_string(n) + ".jsonl")
                                       : home / ".codex" / "sessions" / "2026" / "12" / std::to_string(10 + n % 9) /
                                             ("rollout-" + std::to_string(n) + ".jsonl");
            fs::create_directories(file.parent_path());
            // Binary mode keeps a newline at one byte on any platform, so the sizes added up below
            // match the file.
            std::ofstream out(file, std::ios::binary);
            // Sessions start at scattered hours of the last six days, so the report covers several days.
            generator.clock = std::chrono::system_clock::now() - std::chrono::hours(24 * 6 - (n * 37) % 130);
            // Between 1 and 12 MiB, cut to what is left of this agent's half, so the last file can
            // be much smaller.
            std::uint64_t target = std::min<std::uint64_t>(half - written, generator.filler.between(1 << 20, 12 << 20));
            std::uint64_t size = 0;
            if (agent == 1) {
                std::string meta = generator.codexLine("session_meta", R"({"id":"s","cwd":"/home/dev/project"})");
                out << meta;
                size += meta.size();
            }
            // Turns are written whole, so a file can pass its target by part of a turn. The real
            // size goes into the running total, which leaves less for the files after it.
            while (size < target) {
                std::string turn = agent == 0 ? generator.claudeTurn() : generator.codexTurn();
                out << turn;
                size += turn.size();
                generator.sinceHuge += turn.size();
            }
            written += size;
            files.push_back(file);
            // The caller's list is added to, not cleared, and these paths are in the returned list
            // as well.
            if (agent == 0) claudeFiles.push_back(file);
        }
    }
    return files;
}

// `files` Claude Code session files of `lines` lines of exactly `bytes` bytes each (tool results, so
// every line is parsed): the set that shows what long lines cost the scan in memory.
inline std::vector<fs::path> generateLongLines(const fs::path& home, int files = 16, int lines = 4,
                                               std::size_t bytes = 2000000) {
    Generator generator;
    std::vector<fs::path> result;
    for (int n = 0; n < files; ++n) {
        fs::path file = home / ".claude" / "projects" / "-home-dev-long" / ("session-" + std::to_string(n) + ".jsonl");
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        // File n starts 72 - n hours ago, so the default 16 files start from 72 down to 57 hours
        // back.
        generator.clock = std::chrono::system_clock::now() - std::chrono::hours(24 * 3 - n);
        for (int i = 0; i < lines; ++i) {
            std::string head = R"({"type":"user","timestamp":")" + generator.stamp() +
                               R"(","message":{"role":"user","content":[{"type":"tool_result","tool_use_id":")" +
                               generator.id("toolu_") + R"(","content":")";
            std::string tail = R"(","is_error":false}]}})";
            // The length of head varies with the id, so the room for the body is worked out per
            // line. bytes must be larger than head and tail together, or the unsigned subtraction
            // wraps.
            std::string body = generator.filler.text(bytes - head.size() - tail.size());
            // Makes up for a backslash dropped by text(), so the line is exact. The newline comes
            // on top of bytes.
            body.resize(bytes - head.size() - tail.size(), ' ');
            out << head << body << tail << '\n';
        }
        result.push_back(file);
    }
    return result;
}

}  // namespace session_logs
