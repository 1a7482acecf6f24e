/*
 * Turns one log line into sightings for a UsageSink. recognise first searches the raw bytes for a
 * signal, then parses the JSON, checks the time window and hands the record to codex or claude,
 * depending on the agent. Those pick out calls, skill uses and file reads and pass them through
 * Impl::add, which checks ids and names before the sink sees them. String views taken from a line
 * point into its parser's document, so they are valid only until that reader reads again; whatever
 * is kept is copied.
 */
#include "core/usage/LineRecogniser.h"

#include "core/support/Text.h"
#include "core/usage/Timestamp.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <array>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillbay {

namespace dom = simdjson::dom;

namespace {

using Kind = UsageEvent::Kind;
using Value = std::optional<dom::element>;

// The signals and patterns, built once on first use (thread-safe static) and only read afterwards.
struct Table {
    // hasSignal's vector loop looks for fixed byte pairs taken from these strings. A new signal
    // that fits none of the pairs would be found only near a line's end, so extend both together.
    std::array<std::string_view, 6> signals{"tool_use",          "tool_result", "mcp__",
                                            "mcp_tool_call_end", "McpToolCall", "SKILL.md"};
    // The prefix before the separator cannot hold a double underscore or end in an underscore, so
    // the first "__" in a matching text is the separator: notes__find__all splits into notes and
    // find__all.
    text::Regex gatewayTool{R"(^[a-z0-9]+(?:[-_][a-z0-9]+)*__[a-zA-Z0-9_-]+\z)"};
    text::Regex name{R"(^[A-Za-z0-9_][A-Za-z0-9_.:-]*\z)"};
    text::Regex skillTag{R"(^<skill>\s*<name>([\w.:-]+)</name>\s*<path>[^\n]+/SKILL\.md</path>)"};
    // Captures the directory between skills/ and the file: /work/skills/pdf/SKILL.md gives pdf.
    text::Regex skillPath{R"((?:^|/)skills/([\w.:-]+)/SKILL\.md$)"};
    // Accepts a command that prints a single file and does nothing else. sed -n '1,40p'
    // skills/pdf/SKILL.md yields the path, while cat a && cat b does not match, because the path
    // may hold no spaces or shell operators.
    text::Regex readCommand{R"(^(?:cat|head(?: -n \d+)?|sed -n ['"]\d+,\d+p['"])\s+['"]?([^;&|<>\s'"]+)['"]?$)"};
};

const Table& table() {
    static const Table shared;
    return shared;
}

bool contains(std::string_view haystack, std::string_view needle) {
    return ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

// Group 1 of the first match, or none.
std::optional<std::string> capture(const text::Regex& pattern, std::string_view text) {
    std::optional<text::Regex::Match> match = pattern.find(text);
    if (!match || match->groups.empty() || !match->groups[0]) return std::nullopt;
    auto [begin, end] = *match->groups[0];
    return std::string(text.substr(begin, end - begin));
}

// A missing key gives none, but a key holding JSON null gives a value; the typed readers below
// then turn that null into none.
Value member(dom::object object, std::string_view key) {
    dom::element value;
    if (object.at_key(key).get(value)) return std::nullopt;
    return value;
}

// Passes none through, so nested lookups can be chained without a check at each level.
Value member(Value value, std::string_view key) {
    if (!value || !value->is_object()) return std::nullopt;
    return member(dom::object(*value), key);
}

std::optional<std::string_view> string(Value value) {
    std::string_view text;
    if (!value || value->get_string().get(text)) return std::nullopt;
    return text;
}

std::optional<bool> boolean(Value value) {
    bool flag;
    if (!value || value->get_bool().get(flag)) return std::nullopt;
    return flag;
}

std::optional<dom::object> object(Value value) {
    dom::object result;
    if (!value || value->get_object().get(result)) return std::nullopt;
    return result;
}

// An array whose every element is an object; none otherwise.
std::optional<dom::array> objects(Value value) {
    dom::array result;
    if (!value || value->get_array().get(result)) return std::nullopt;
    // A single element of another type rejects the whole array. The callers' value_unsafe() relies
    // on this.
    for (dom::element element : result)
        if (!element.is_object()) return std::nullopt;
    return result;
}

// The limit is 128 bytes. The pattern also refuses an empty name and one that starts with a dot,
// colon or hyphen.
bool valid(std::string_view text) { return text.size() <= 128 && table().name.find(text).has_value(); }

// The outcome an MCP result object carries.
bool isError(std::optional<dom::object> result) {
    if (!result) return false;
    // Either spelling can mark an error: with isError false and is_error true the result is still
    // an error. A flag that is not a boolean counts as absent.
    if (boolean(member(*result, "isError")) == true) return true;
    return boolean(member(*result, "is_error")).value_or(false);
}

}  // namespace

// One strict JSON reader: simdjson, and nlohmann once more for the numbers simdjson cannot hold.
struct JsonReader {
    dom::parser parser;
    std::vector<char> padded;
    std::string rewritten;  // a text whose numbers simdjson cannot hold, as nlohmann writes it back

    // Parses `text` as strict JSON into `document`, which lives until the next read; false when it is
    // not JSON.
    bool read(std::string_view text, dom::element& document) {
        simdjson::error_code error = parsePadded(text, document);
        // Any other outcome is final, success or not. Only a number error is worth the slower
        // second parse.
        if (error != simdjson::NUMBER_ERROR) return !error;
        // simdjson refuses numbers beyond 64 bits or a double's range, which are still JSON: such a text
        // is read once more through nlohmann, which keeps them as doubles, and written back.
        nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
        if (value.is_discarded()) return false;
        // A 30-digit integer comes back as a rounded double. That costs nothing here, since the
        // recogniser reads no numbers, only strings, booleans, objects and arrays.
        rewritten = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return !parsePadded(rewritten, document);
    }

    // simdjson reads a little past the end: parse from a padded copy.
    simdjson::error_code parsePadded(std::string_view text, dom::element& document) {
        // The buffer only grows, so it is reused without allocating once it has held the longest
        // text. Bytes left over from an earlier text serve as padding; the parser is told the real
        // length.
        if (padded.size() < text.size() + simdjson::SIMDJSON_PADDING)
            padded.resize(text.size() + simdjson::SIMDJSON_PADDING);
        std::memcpy(padded.data(), text.data(), text.size());
        // The false tells simdjson that the padding is already there, so it makes no copy of its
        // own.
        return parser.parse(padded.data(), text.size(), false).get(document);
    }
};

struct LineRecogniser::Impl {
    Agent agent;
    UsageTime start;
    UsageTime now;
    JsonReader line;
    JsonReader arguments;  // a second reader: reading with the first would end the line's document

    // The line's parsed time and its sink, for the local operations below.
    UsageTime time;
    // Set only while recognise is dispatching a line; the sink is borrowed from the caller.
    UsageSink* sink = nullptr;

    // The common gate for new sightings. An id that is missing, empty or over 256 bytes, or a name
    // that is not valid, drops the sighting silently. An MCP call needs a valid tool as well. An
    // empty `failed` means that the outcome is not known yet.
    void add(std::optional<std::string_view> id, Kind kind, std::optional<std::string_view> name,
             std::optional<std::string_view> tool, std::optional<bool> failed) {
        if (!id || id->empty() || id->size() > 256) return;
        if (!name || !valid(*name)) return;
        if (kind == Kind::mcp && (!tool || !valid(*tool))) return;
        UsageSighting sighting{std::string(*id), time, kind, std::string(*name), std::nullopt, failed};
        if (tool) sighting.tool = std::string(*tool);
        // Calls through the gateway's own server belong to the library server named in the tool's prefix.
        if (kind == Kind::mcp && sighting.name == "quillbay" && table().gatewayTool.find(*tool)) {
            // With the tool notes__search the event is stored under the server notes with the tool
            // search, just as if that server had been called directly.
            std::size_t split = tool->find("__");
            sighting.name = std::string(tool->substr(0, split));
            sighting.tool = std::string(tool->substr(split + 2));
        }
        sink->add(std::move(sighting));
    }

    // Splits at the first "__" after the prefix: mcp__files__read_text gives the server files and
    // the tool read_text. Later separators stay in the tool, where add may split once more for the
    // gateway. The outcome is left empty because this line records only the call itself.
    void mcp(std::optional<std::string_view> id, std::string_view name) {
        if (!name.starts_with("mcp__")) return;
        std::string_view rest = name.substr(5);
        std::size_t split = rest.find("__");
        if (split == std::string_view::npos) return;
        add(id, Kind::mcp, rest.substr(0, split), rest.substr(split + 2), std::nullopt);
    }

    // Both the outer type and the payload's type must match; any other combination is ignored
    // without an error.
    void codex(dom::object line, std::string_view type, std::string_view timestamp) {
        std::optional<dom::object> payload = object(member(line, "payload"));
        if (!payload) return;
        std::optional<std::string_view> payloadType = string(member(*payload, "type"));
        if (!payloadType) return;
        if (type == "event_msg" && *payloadType == "mcp_tool_call_end") return toolCallEnd(*payload);
        if (type == "event_msg" && *payloadType == "item_completed") return itemCompleted(*payload);
        if (type == "response_item" && *payloadType == "function_call") return functionCall(*payload);
        if (type == "response_item" && *payloadType == "message") return message(*payload, timestamp);
    }

    void toolCallEnd(dom::object payload) {
        std::optional<dom::object> invocation = object(member(payload, "invocation"));
        if (!invocation) return;
        // Stays empty when there is no result object, or when it holds neither Err nor an Ok
        // object. The call is then recorded with an unknown outcome.
        std::optional<bool> failed;
        if (std::optional<dom::object> result = object(member(payload, "result"))) {
            if (member(*result, "Err")) {
                failed = true;
            } else {
                std::optional<dom::object> ok = object(member(*result, "Ok"));
                // An Ok can still wrap a result that reports an error, so the flag inside it is
                // checked before the call counts as successful.
                if (isError(ok)) failed = true;
                else if (ok) failed = false;
            }
        }
        add(string(member(payload, "call_id")), Kind::mcp, string(member(*invocation, "server")),
            string(member(*invocation, "tool")), failed);
    }

    void itemCompleted(dom::object payload) {
        std::optional<dom::object> item = object(member(payload, "item"));
        if (!item || string(member(*item, "type")) != "McpToolCall") return;
        std::optional<std::string_view> status = string(member(*item, "status"));
        std::optional<bool> failed;
        // An error in the result outweighs the status: a call that is completed but carries
        // isError true counts as failed. A status other than these two leaves the outcome unknown
        // unless the result reports an error.
        if (status == "failed" || isError(object(member(*item, "result")))) failed = true;
        else if (status == "completed") failed = false;
        add(string(member(*item, "id")), Kind::mcp, string(member(*item, "server")), string(member(*item, "tool")),
            failed);
    }

    void functionCall(dom::object payload) {
        std::optional<std::string_view> name = string(member(payload, "name"));
        if (!name) return;
        std::optional<std::string_view> id = string(member(payload, "call_id"));
        std::optional<std::string_view> space = string(member(payload, "namespace"));
        // The namespace mcp__files and the name read become mcp__files__read, the form that mcp
        // splits. The joined string is a temporary that lives until mcp returns, which is enough
        // because add copies what it stores.
        if (space && space->starts_with("mcp__")) mcp(id, std::string(*space) + "__" + std::string(*name));
        else mcp(id, *name);

        bool readFile = *name == "read_file";
        if (!readFile && *name != "exec_command" && *name != "shell_command") return;
        std::optional<std::string_view> text = string(member(payload, "arguments"));
        // Searching the text first saves a second JSON parse for the many commands that cannot be
        // a skill read.
        if (!text || !contains(*text, "SKILL.md")) return;
        std::string callId(id.value_or(""));
        bool hasId = id.has_value();
        dom::element parsed;
        if (!arguments.read(*text, parsed) || !parsed.is_object()) return;
        dom::object fields(parsed);

        std::string_view command;
        // `command` is consulted only when `cmd` is absent. A `cmd` that is not a string gives an
        // empty command, which matches nothing.
        if (Value cmd = member(fields, "cmd")) command = string(cmd).value_or("");
        else command = string(member(fields, "command")).value_or("");
        std::optional<std::string> path;
        if (readFile) {
            if (std::optional<std::string_view> file = string(member(fields, "file_path"))) path = std::string(*file);
        } else {
            path = capture(table().readCommand, command);
        }
        // Both routes end in the same path check. cat /work/skills/pdf/SKILL.md first yields the
        // path and then the skill pdf, whereas read_file supplies its path directly.
        std::optional<std::string> skill = path ? capture(table().skillPath, *path) : std::nullopt;
        if (!skill) return;
        add(hasId ? std::optional<std::string_view>(callId) : std::nullopt, Kind::read, *skill, std::nullopt,
            std::nullopt);
    }

    void message(dom::object payload, std::string_view timestamp) {
        if (string(member(payload, "role")) != "user") return;
        std::optional<dom::array> content = objects(member(payload, "content"));
        if (!content) return;
        for (dom::element each : *content) {
            dom::object element = each.get_object().value_unsafe();  // objects() checked every one
            if (string(member(element, "type")) != "input_text") continue;
            std::optional<std::string_view> text = string(member(element, "text"));
            if (!text) continue;
            std::optional<std::string> skill = capture(table().skillTag, *text);
            if (!skill) continue;
            // The id is built from the line's time and the skill, so the same skill tagged twice
            // in one message, or in a repeated line, gets the same id and the call table keeps one
            // event. Two different skills in one message stay apart.
            std::string id = "skill:" + std::string(timestamp) + ":" + *skill;
            add(id, Kind::skill, *skill, std::nullopt, std::nullopt);
        }
    }

    void claude(dom::object line, std::string_view type) {
        // Content that is a plain string is not an array, so such a message is skipped here.
        std::optional<dom::array> content = objects(member(member(line, "message"), "content"));
        if (!content) return;
        for (dom::element each : *content) {
            dom::object element = each.get_object().value_unsafe();
            std::optional<std::string_view> itemType = string(member(element, "type"));
            if (type == "assistant" && itemType == "tool_use") {
                std::optional<std::string_view> name = string(member(element, "name"));
                if (!name) continue;
                std::optional<std::string_view> id = string(member(element, "id"));
                // A skill use carries its name in the input rather than in the tool name. If
                // input.skill is missing, add drops the sighting.
                if (*name == "Skill")
                    add(id, Kind::skill, string(member(member(element, "input"), "skill")), std::nullopt, std::nullopt);
                else mcp(id, *name);
            } else if (type == "user" && itemType == "tool_result") {
                std::optional<std::string_view> id = string(member(element, "tool_use_id"));
                if (!id) continue;
                // Results arrive for every kind of tool, including ones that were never recorded;
                // the call table ignores ids it does not know. A missing is_error means success.
                sink->complete(*id, boolean(member(element, "is_error")).value_or(false));
            }
        }
    }
};

LineRecogniser::LineRecogniser(Agent agent, UsageTime start, UsageTime now) : impl(std::make_unique<Impl>()) {
    impl->agent = agent;
    impl->start = start;
    impl->now = now;
}

LineRecogniser::~LineRecogniser() = default;
LineRecogniser::LineRecogniser(LineRecogniser&&) noexcept = default;

std::span<const std::string_view> LineRecogniser::signals() { return table().signals; }

namespace {

// Whether one of the signals begins at `at`.
bool signalAt(std::string_view line, std::size_t at) {
    // `at` must not exceed the line's size, or the unsigned subtraction would wrap around. The
    // size check comes before memcmp and keeps the comparison inside the line.
    for (std::string_view signal : table().signals)
        if (line.size() - at >= signal.size() && std::memcmp(line.data() + at, signal.data(), signal.size()) == 0)
            return true;
    return false;
}

}  // namespace

// One pass over the line instead of one search per signal (the scan's hottest loop): every signal
// begins with one of four byte pairs, "t" and "_" four bytes on (tool_use, tool_result), "m" and
// "_" three on (mcp__, mcp_tool_call_end), "M" and "C" seven on (McpToolCall), "S" and "." five on
// (SKILL.md); sixteen positions are tested at once and each candidate is then compared in full.
bool LineRecogniser::hasSignal(std::string_view line) {
    const char* data = line.data();
    std::size_t size = line.size();
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i t = _mm_set1_epi8('t'), m = _mm_set1_epi8('m'), capitalM = _mm_set1_epi8('M'), s = _mm_set1_epi8('S'),
                  underscore = _mm_set1_epi8('_'), c = _mm_set1_epi8('C'), dot = _mm_set1_epi8('.');
    auto load = [&](std::size_t offset) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + offset)); };
    // The furthest load starts 7 bytes on and reads 16, so a block needs 23 bytes. A 22-byte line
    // goes entirely to the loop below; a 23-byte line takes one block and leaves 7 bytes.
    for (; at + 16 + 7 <= size; at += 16) {
        __m128i first = load(at);
        __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(first, t), _mm_cmpeq_epi8(load(at + 4), underscore)),
                         _mm_and_si128(_mm_cmpeq_epi8(first, m), _mm_cmpeq_epi8(load(at + 3), underscore))),
            _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(first, capitalM), _mm_cmpeq_epi8(load(at + 7), c)),
                         _mm_and_si128(_mm_cmpeq_epi8(first, s), _mm_cmpeq_epi8(load(at + 5), dot))));
        // Each set bit is a candidate position. The lowest is taken first and then cleared: the
        // mask 100100 in binary gives 2, then 5.
        for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0; mask &= mask - 1)
            if (signalAt(line, at + static_cast<std::size_t>(__builtin_ctz(mask)))) return true;
    }
#endif
    // Covers the tail after the last full block, or the whole line in a build without SSE2.
    for (; at < size; ++at)
        if (signalAt(line, at)) return true;
    return false;
}

bool LineRecogniser::recognise(std::string_view line, UsageSink& sink) {
    if (!hasSignal(line)) return true;

    Impl& self = *impl;
    dom::element document;
    if (!self.line.read(line, document) || !document.is_object()) return false;
    dom::object record(document);

    std::optional<std::string_view> timestamp = string(member(record, "timestamp"));
    if (!timestamp) return true;
    std::optional<UsageTime> time = parseTimestamp(*timestamp);
    // Both ends of the window are inclusive. A line outside it is skipped as a normal case, so the
    // scan does not become partial.
    if (!time || *time < self.start || *time > self.now) return true;
    std::optional<std::string_view> type = string(member(record, "type"));
    if (!type) return true;

    // The time and the sink must be set before dispatch, because add and claude read them from
    // here.
    self.time = *time;
    self.sink = &sink;
    if (self.agent == Agent::codex) self.codex(record, *type, *timestamp);
    else self.claude(record, *type);
    self.sink = nullptr;
    return true;
}

}  // namespace quillbay
