// The usage page analysing generated session logs of both agents (500 MB by default), offscreen:
// the longest main-thread stall from the click on "Analisar uso" until the figures are painted, and
// how long after the scan's own time the figures appear. Warm cache. Usage: usage_page_bench [megabytes]
#include "app/screens/usage/UsageView.h"
#include "core/library/Library.h"
#include "core/usage/UsageFigures.h"
#include "core/usage/UsageReport.h"

#include "app/kit/Kit.h"
#include "app/support/ThreadTaskRunner.h"

#include "bench/SessionLogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

using namespace quillbay::app;

namespace fs = std::filesystem;
using namespace quillbay;

namespace {

// A skill or server named `name`, titled the same.
Item item(Kind kind, const char* name) {
    Item made;
    made.kind = kind;
    made.name = name;
    made.title = name;
    return made;
}

double milliseconds(qint64 nanoseconds) { return nanoseconds / 1e6; }

void readAll(const std::vector<fs::path>& files) {
    std::vector<char> buffer(1 << 20);
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        }
    }
}

struct Run {
    double scan;     // Library.usage alone, on this thread
    double page;     // click to the figures painted
    double stall;    // longest gap between two main-thread heartbeats meanwhile
    double drawing;  // from the end of the scan to the figures painted: the hop back, figures, widgets, paint
    std::size_t events;
};

Run measure(const Library& library, const std::vector<Item>& items) {
    Run run{};
    QElapsedTimer clock;
    clock.start();
    UsageReport alone = library.usage(30, std::nullopt);
    run.scan = milliseconds(clock.nsecsElapsed());
    run.events = alone.events.size();

    ThreadTaskRunner tasks;
    std::atomic<qint64> scanned = -1;  // when the page's own scan ended, on its worker thread
    UsageView view(library, items, tasks,
                   [&](const Library& l, int days, std::optional<Agent> agent, std::stop_token stop) {
                       UsageReport report = l.usage(days, agent, std::move(stop));
                       scanned = clock.nsecsElapsed();
                       return report;
                   });
    view.state().setDays(30);
    view.resize(900, 702);
    view.show();
    QApplication::processEvents();

    // A heartbeat every millisecond: any gap between two beats is time the main thread was busy.
    qint64 last = 0, longest = 0;
    QElapsedTimer beat;
    QTimer heart;
    heart.setTimerType(Qt::PreciseTimer);
    heart.setInterval(1);
    QObject::connect(&heart, &QTimer::timeout, [&] {
        const qint64 now = beat.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });

    qint64 painted = -1;
    beat.start();
    heart.start();
    clock.restart();
    view.actionButton()->click();
    while (!view.state().report() || view.details()->objectName() != "details")
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    view.repaint();  // the figures on screen, the rankings and recent rows included
    painted = clock.nsecsElapsed();
    const qint64 now = beat.nsecsElapsed();
    longest = std::max(longest, now - last);
    heart.stop();
    run.page = milliseconds(painted);
    run.stall = milliseconds(longest);
    run.drawing = milliseconds(painted - scanned);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUILLBAY_REDUCE_MOTION", "1");
    qunsetenv("CLAUDE_CONFIG_DIR");
    qunsetenv("CODEX_HOME");
    const std::uint64_t megabytes = argc > 1 ? std::stoull(argv[1]) : 500;
    QApplication app(argc, argv);
    kit::Kit::install();

    std::string pattern = (fs::temp_directory_path() / "quillbay-usage-page-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    const fs::path home = pattern;
    std::vector<fs::path> claudeFiles;
    const std::vector<fs::path> files = session_logs::generate(home, megabytes, claudeFiles);
    readAll(files);  // warm the page cache

    std::vector<Item> items;
    for (const char* name : {"pdf", "review", "deploy"}) items.push_back(item(Kind::skills, name));
    for (const char* name : {"github", "linear", "notion"}) items.push_back(item(Kind::mcps, name));

    const Library library(home / ".quillbay", home);
    {
        UsageReport report = library.usage(30, std::nullopt);
        QElapsedTimer t;
        t.start();
        UsageFigures figures(report, "", items);
        std::printf(
            "  UsageFigures of one report: %.1f ms (off the main thread for a new report; on it for a filter)\n",
            milliseconds(t.nsecsElapsed()));
    }
    std::vector<Run> runs;
    for (int i = 0; i < 5; ++i) runs.push_back(measure(library, items));
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.page < b.page; });
    std::printf("%llu MB in %zu files, %zu events; 5 runs, sorted by the page's time\n", (unsigned long long)megabytes,
                files.size(), runs[0].events);
    std::printf("  %10s %10s %12s %14s %16s\n", "scan (ms)", "page (ms)", "page - scan", "drawing (ms)",
                "longest stall");
    for (const Run& run : runs)
        std::printf("  %10.1f %10.1f %12.1f %14.1f %13.1f ms\n", run.scan, run.page, run.page - run.scan, run.drawing,
                    run.stall);
    fs::remove_all(home);
    return 0;
}
