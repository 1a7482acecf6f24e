// The application as scripts/run starts it, reporting when its window has painted its first frame:
// prints CLOCK_MONOTONIC in nanoseconds at that moment, then quits. Driven by first_frame_bench.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <ctime>

#include "app/shell/Entry.h"
#include "app/shell/ShellWindow.h"

using namespace quillbay::app;

namespace {

class FirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // Runs once the paint and the flush to the window surface are done.
            QTimer::singleShot(0, [] {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    return quillbayMain(argc, argv, [](ShellWindow& window) { window.installEventFilter(new FirstPaint(&window)); });
}
