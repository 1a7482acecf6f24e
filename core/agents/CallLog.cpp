#include "core/agents/CallLog.h"

#include "core/agents/AgentAccess.h"
#include "core/support/Descriptor.h"
#include "core/support/Failure.h"
#include "core/support/WallClock.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quillbay {

namespace {

constexpr std::int64_t nanosecondsPerMillisecond = 1'000'000;
constexpr std::int64_t millisecondsPerDay = 86'400'000;

std::int64_t floorDivision(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// At most `limit` bytes from the end of the regular file at `path`, read without following a link.
// None when the file is gone or no longer a regular file by the time it is opened.
std::optional<std::string> tail(const fs::path& path, std::size_t limit) {
    // Non-blocking, so a pipe swapped in after the type check cannot hang the open.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (file.fd < 0) {
        if (errno == ENOENT || errno == ELOOP) return std::nullopt;
        throwErrno(path);
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) throwErrno(path);
    if (!S_ISREG(info.st_mode)) return std::nullopt;
    auto size = static_cast<std::uint64_t>(info.st_size);
    auto start = static_cast<off_t>(size - std::min<std::uint64_t>(size, limit));
    // Sized to what is there now; grows (within the limit) only if the gateway appends meanwhile.
    std::string bytes;
    if (!readAll(file.fd, bytes, limit, static_cast<std::size_t>(std::min<std::uint64_t>(size, limit)), start))
        throwErrno(path);
    return bytes;
}

// What a kept line must satisfy besides decoding: all in whole milliseconds, so no rounding decides.
struct CallWindow {
    std::string_view agent;
    std::string quotedAgent;  // "claude" with its quotes, as an unescaped JSON string holds it
    std::int64_t latest;      // the last millisecond not after now
    std::int64_t stalest;     // calls must be later than this millisecond (less than seven days old)
    std::int64_t day;         // the file's UTC day, in days since 1970-01-01

    // False only for a line that cannot hold the agent: without escapes its strings are written
    // literally. Spares the JSON reader the other agent's lines, most of a shared log.
    bool mayConcern(std::string_view line) const {
        return line.find('\\') != std::string_view::npos || line.find(quotedAgent) != std::string_view::npos;
    }

    bool admits(const GatewayCall& call) const {
        if (call.agent != agent || !(call.durationMs >= 0)) return false;
        if (!std::isfinite(call.at) || call.at != std::floor(call.at)) return false;
        if (call.at > static_cast<double>(latest) || call.at <= static_cast<double>(stalest)) return false;
        if (!AgentAccess::validTool(call.tool)) return false;
        try {
            validateName(call.server, Kind::memories);
        } catch (const Failure&) {
            return false;
        }
        return floorDivision(static_cast<std::int64_t>(call.at), millisecondsPerDay) == day;
    }
};

}  // namespace

std::vector<GatewayCall> CallLog::recentCalls(Agent agent, WallClock::time_point now) const {
    using namespace std::chrono;
    fs::path folder = library_.home() / "activity";
    std::optional<FileType> type = fileType(folder);
    if (!type) return {};
    if (*type != FileType::folder) throw Failure("Pasta de atividade inválida.");

    std::int64_t nowNs = duration_cast<nanoseconds>(now.time_since_epoch()).count();
    constexpr std::int64_t weekNs = std::int64_t{604'800} * 1'000'000'000;
    CallWindow window{id(agent), "\"" + std::string(id(agent)) + "\"", floorDivision(nowNs, nanosecondsPerMillisecond),
                      floorDivision(nowNs - weekNs, nanosecondsPerMillisecond), 0};

    std::vector<GatewayCall> calls;
    for (int offset = 0; offset < callLogDays && calls.size() < callLogLimit; ++offset) {
        WallClock::time_point instant = now - seconds(std::int64_t{86'400} * offset);
        fs::path file = folder / callLogFileName(instant);
        if (fileType(file) != FileType::regular) continue;
        std::optional<std::string> bytes = tail(file, callLogTailBytes);
        if (!bytes) continue;
        window.day = floor<days>(instant).time_since_epoch().count();

        // Newest lines first; the first line may have been cut by the seek and then fails to decode.
        std::string_view text = *bytes;
        std::size_t end = text.size();
        while (end > 0 && calls.size() < callLogLimit) {
            std::size_t cut = text.rfind('\n', end - 1);
            std::size_t begin = cut == std::string_view::npos ? 0 : cut + 1;
            std::string_view line = text.substr(begin, end - begin);
            if (!line.empty() && window.mayConcern(line)) {
                std::optional<GatewayCall> call = GatewayCall::decoded(line);
                if (call && window.admits(*call)) calls.push_back(std::move(*call));
            }
            if (cut == std::string_view::npos) break;
            end = cut;
        }
    }
    std::stable_sort(calls.begin(), calls.end(),
                     [](const GatewayCall& a, const GatewayCall& b) { return a.at > b.at; });
    if (calls.size() > callLogLimit) calls.resize(callLogLimit);
    return calls;
}

}  // namespace quillbay
