// The session line recogniser on arbitrary bytes: the first byte picks the agent, the rest is split
// into lines as the scan splits a file, all into one call table so later lines can complete earlier ones.
#include "core/usage/CallTable.h"
#include "core/usage/LineRecogniser.h"
#include "core/usage/Timestamp.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace quillbay;

namespace {

struct Table : UsageSink {
    CallTable calls;
    explicit Table(Agent agent) : calls(agent) {}
    void add(UsageSighting sighting) override { calls.add(std::move(sighting)); }
    void complete(std::string_view id, bool failed) override { calls.complete(id, failed); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const UsageTime start = *parseTimestamp("2000-01-01T00:00:00Z");
    static const UsageTime now = *parseTimestamp("2100-01-01T00:00:00Z");
    Agent agent = data[0] & 1 ? Agent::codex : Agent::claude;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    LineRecogniser recogniser(agent, start, now);
    Table table(agent);
    while (true) {
        std::size_t brk = rest.find('\n');
        recogniser.recognise(rest.substr(0, brk), table);
        if (brk == std::string_view::npos) break;
        rest.remove_prefix(brk + 1);
    }
    for (const UsageEvent& event : table.calls.events()) {
        // What the table holds passed the name rule: never empty, never over 128 bytes.
        if (event.name.empty() || event.name.size() > 128) std::abort();
        if (event.kind == UsageEvent::Kind::mcp && (!event.tool || event.tool->empty())) std::abort();
        if (event.date < start || event.date > now) std::abort();
    }
    return 0;
}
