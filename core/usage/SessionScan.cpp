/*
 * Walks an agent's session folder, reads the newest .jsonl files within a byte budget and turns
 * their lines into usage events. read() calls discover(), sorts what it found, plans one range per
 * file and lets several threads fill one FileReading each. The call table is not touched until
 * those threads are done; then the calling thread replays the readings in order. usage() runs such
 * a pass for each wanted agent and merges the events newest first. In read(), failures to list or
 * read end up in the partial flag, while readLines() lets them through to its caller.
 */
#include "core/usage/SessionScan.h"

#include "core/store/Files.h"
#include "core/support/Cancelled.h"
#include "core/usage/LineRecogniser.h"
#include "core/usage/SessionFile.h"
#include "core/usage/UsageWindow.h"

#include <algorithm>
#include <atomic>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <variant>

namespace quillbay {

namespace {

// Owns its id, because complete() gets only a view and the step is replayed long after the line
// was read.
struct Outcome {
    std::string id;
    bool failed;
};

// What one file's lines told, kept in line order so it can be replayed onto the table.
struct FileReading : UsageSink {
    // Sightings and outcomes share one list so that their order relative to each other survives
    // until the replay.
    std::vector<std::variant<UsageSighting, Outcome>> steps;
    bool partial = false;
    bool threw = false;
    bool cancelled = false;  // stopped before or while reading: the files after it are not taken
    bool skipped = false;    // cancelled before it was opened

    void add(UsageSighting sighting) override { steps.emplace_back(std::move(sighting)); }
    void complete(std::string_view id, bool failed) override { steps.emplace_back(Outcome{std::string(id), failed}); }
};

// Writes straight into the table without a lock, so it serves readLines() and parse() on the
// caller's thread; the workers of read() fill a FileReading instead.
struct TableSink : UsageSink {
    CallTable& table;
    explicit TableSink(CallTable& t) : table(t) {}
    void add(UsageSighting sighting) override { table.add(std::move(sighting)); }
    void complete(std::string_view id, bool failed) override { table.complete(id, failed); }
};

struct Recognising : LineHandler {
    LineRecogniser& recogniser;
    UsageSink& sink;
    bool& partial;
    LineRecogniser* wide;  // the pass's recogniser of wide lines, shared under their lock
    Recognising(LineRecogniser& r, UsageSink& s, bool& p, LineRecogniser* w = nullptr)
        : recogniser(r), sink(s), partial(p), wide(w) {}
    void line(std::string_view bytes) override {
        if (!recogniser.recognise(bytes, sink)) partial = true;
    }
    void wideLine(std::string_view bytes) override {
        // The shared recogniser is not guarded here: the reader calls this while holding the
        // WideLines lock, which keeps two threads from using it at once.
        if (!(wide ? *wide : recogniser).recognise(bytes, sink)) partial = true;
    }
};

// A time past what the clock holds (a file stamped after 2262, or before 1677) stands at its end.
UsageTime modificationTime(const struct stat& info) {
    using namespace std::chrono;
    // The second given up at each end leaves room for the nanoseconds added below, which could
    // otherwise overflow the clock's duration.
    constexpr auto latest = duration_cast<seconds>(system_clock::duration::max()).count() - 1;
    constexpr auto earliest = duration_cast<seconds>(system_clock::duration::min()).count() + 1;
    if (info.st_mtim.tv_sec > latest) return UsageTime::max();
    if (info.st_mtim.tv_sec < earliest) return UsageTime::min();
    auto since = seconds(info.st_mtim.tv_sec) + nanoseconds(info.st_mtim.tv_nsec);
    return UsageTime(duration_cast<system_clock::duration>(since));
}

// A range of one file to read: the whole file, or its tail when the budget is short.
struct Take {
    // Points into the sorted list in read(), which must not be changed while the takes are in use.
    const SessionSource* source;
    std::uint64_t offset;
    std::uint64_t count;
};

}  // namespace

SessionScan::SessionScan(Agent agent, UsageTime start, UsageTime now, std::stop_token stop, std::uint64_t budget)
    : agent_(agent),
      start_(start),
      now_(now),
      stop_(std::move(stop)),
      budget_(budget),
      calls_(agent),
      recogniser_(std::make_unique<LineRecogniser>(agent, start, now)) {}

// Defined here because the header only declares LineRecogniser, and unique_ptr needs the complete
// type to delete it.
SessionScan::~SessionScan() = default;

std::filesystem::path SessionScan::folder(Agent agent, const std::filesystem::path& user,
                                          const std::map<std::string, std::string>& environment) {
    bool claude = agent == Agent::claude;
    auto variable = environment.find(claude ? "CLAUDE_CONFIG_DIR" : "CODEX_HOME");
    fs::path root = variable != environment.end() ? fs::path(variable->second) : user / (claude ? ".claude" : ".codex");
    return root / (claude ? "projects" : "sessions");
}

UsageReport SessionScan::usage(const std::filesystem::path& user, int days, std::optional<Agent> agent, UsageTime now,
                               const std::map<std::string, std::string>& environment, std::stop_token stop,
                               const std::string& zone) {
    UsageReport report;
    report.days = UsageWindow(zone).days(now, days);
    // The first day is the start of the pass, so the list of days must not be empty.
    UsageTime start = report.days.front();
    for (Agent each : allAgents) {
        if (agent && *agent != each) continue;
        // A new scan for each agent gives it a budget and call table of its own, so large logs of
        // one agent take nothing from the other.
        SessionScan scan(each, start, now, stop);
        scan.read(folder(each, user, environment));
        report.files += scan.files();
        report.partial = report.partial || scan.partial();
        std::vector<UsageEvent> events = scan.takeEvents();
        report.events.insert(report.events.end(), std::make_move_iterator(events.begin()),
                             std::make_move_iterator(events.end()));
    }
    std::stable_sort(report.events.begin(), report.events.end(),
                     [](const UsageEvent& a, const UsageEvent& b) { return a.date > b.date; });
    return report;
}

void SessionScan::discover(const std::filesystem::path& folder, int depth) {
    std::optional<FileType> type;
    try {
        type = fileType(folder);
    } catch (...) {
        partial_ = true;
        return;
    }
    if (!type) return;  // an agent never used here
    // The starting folder has depth 0, so folders down to depth 8 are listed and one at depth 9
    // only sets partial.
    if (*type != FileType::folder || depth > deepestFolder) {
        partial_ = true;
        return;
    }
    std::vector<std::string> names;
    try {
        names = listFolder(folder);
    } catch (...) {
        partial_ = true;
        return;
    }
    for (const std::string& name : names) {
        fs::path entry = folder / name;
        struct stat info {};
        // lstat does not follow links: a linked folder or file is neither a directory nor a
        // regular file here and is passed over, so a link cannot lead the walk in a circle.
        if (::lstat(entry.c_str(), &info) != 0) {
            partial_ = true;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            discover(entry, depth + 1);
        } else if (S_ISREG(info.st_mode) && entry.extension() == ".jsonl" && info.st_size > 0) {
            UsageTime modified = modificationTime(info);
            if (modified >= start_)
                sources_.push_back(SessionSource{entry, modified, static_cast<std::uint64_t>(info.st_size)});
        }
    }
}

void SessionScan::read(const std::filesystem::path& folder) {
    discover(folder, 0);
    // A copy is sorted, so sources() keeps the order of discovery. Newest first means that a short
    // budget goes to the latest files.
    std::vector<SessionSource> ordered = sources_;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const SessionSource& a, const SessionSource& b) { return a.modified > b.modified; });

    // The ranges are fixed by the sizes seen at discovery, so they can be planned before reading.
    std::vector<Take> takes;
    std::uint64_t left = budget_;
    for (const SessionSource& source : ordered) {
        if (left < 1) {
            partial_ = true;
            break;
        }
        // The end of a file is kept when the budget runs short. With 100 bytes for files of 60 and
        // 70, the first is read whole and the second from offset 30 for 40 bytes.
        std::uint64_t take = std::min(left, source.size);
        left -= take;
        takes.push_back(Take{&source, source.size - take, take});
    }

    // Sized before the threads start and never resized, so each worker can write to its own
    // element without a lock.
    std::vector<FileReading> readings(takes.size());
    std::atomic<std::size_t> next{0};
    WideLines wide;
    LineRecogniser wideRecogniser(agent_, start_, now_);  // used only under wide.lock
    auto work = [&] {
        LineRecogniser recogniser(agent_, start_, now_);
        // The atomic counter hands each index to exactly one thread, newest file first.
        for (std::size_t i = next++; i < takes.size(); i = next++) {
            FileReading& reading = readings[i];
            if (stop_.stop_requested()) {
                reading.cancelled = reading.skipped = true;
                // Goes on to the next index instead of leaving, so that the files not opened are
                // marked for the replay.
                continue;
            }
            Recognising handler(recogniser, reading, reading.partial, &wideRecogniser);
            try {
                readSessionLines(takes[i].source->url, takes[i].offset, takes[i].count, stop_, reading.partial, handler,
                                 &wide);
            } catch (const Cancelled&) {
                reading.threw = reading.cancelled = true;
            } catch (...) {
                // An exception leaving a thread's function would end the program, so it is kept as
                // a flag; the steps gathered before it are still replayed.
                reading.threw = true;
            }
        }
    };
    {
        // This thread reads too; helpers that cannot be started leave their share to it.
        std::size_t threads =
            std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()), 8, takes.size()});
        // The calling thread counts as one, so 8 threads mean 7 helpers. With no files `threads`
        // is 0, and the test keeps the subtraction from wrapping around.
        std::size_t helpers = threads > 1 ? threads - 1 : 0;
        // The jthreads join when this block ends, so the readings are complete before the replay
        // starts.
        std::vector<std::jthread> pool;
        try {
            for (std::size_t t = 0; t < helpers; ++t) pool.emplace_back(work);
        } catch (const std::system_error&) {
        }
        work();
    }

    // Replay in reading order: the table ends exactly as a file-by-file pass leaves it.
    for (FileReading& reading : readings) {
        if (reading.skipped) {
            partial_ = true;
            break;
        }
        for (auto& step : reading.steps) {
            if (auto* sighting = std::get_if<UsageSighting>(&step)) calls_.add(std::move(*sighting));
            else calls_.complete(std::get<Outcome>(step).id, std::get<Outcome>(step).failed);
        }
        partial_ = partial_ || reading.partial || reading.threw;
        // A file that threw is not counted, even though its earlier steps went into the table.
        if (!reading.threw) ++files_;
        // Other threads may have finished later files before the stop; leaving here drops them, as
        // a pass reading one file at a time would never have reached them.
        if (reading.cancelled) {
            partial_ = true;
            break;
        }
    }
}

// Works on the calling thread without WideLines, so wide lines also go through line(). If reading
// throws, the events of earlier lines stay in the table.
void SessionScan::readLines(const std::filesystem::path& file, std::uint64_t offset, std::uint64_t count) {
    TableSink sink(calls_);
    Recognising handler(*recogniser_, sink, partial_);
    readSessionLines(file, offset, count, stop_, partial_, handler);
}

void SessionScan::parse(std::string_view line) {
    TableSink sink(calls_);
    if (!recogniser_->recognise(line, sink)) partial_ = true;
}

}  // namespace quillbay
