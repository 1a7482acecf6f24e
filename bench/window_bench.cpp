// The main window over 10,000 memories: how long from the window's creation until the list shows
// its rows, and how much main-thread work each keystroke in the search field costs (the filter,
// the list's rows and their layout, and the repaint that follows). Run by hand: bench/window_bench.sh
#include "app/kit/Kit.h"
#include "app/kit/TextStyle.h"
#include "app/support/Settings.h"
#include "app/window/ItemListColumn.h"
#include "app/window/ItemListModel.h"
#include "app/window/LibraryView.h"
#include "app/window/LibraryViewState.h"
#include "app/window/LibraryWindow.h"
#include "app/window/SearchField.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace quillbay::app;

namespace {

const char* const words[] = {"deploy",  "revisão", "api",  "teste", "banco",   "cache",  "fila",  "sexta",
                             "cliente", "padrão",  "erro", "log",   "métrica", "alerta", "build", "release"};

// 10,000 memory files of about 1 KB, each linking to another, written straight into the library
// folder as the store writes them ("# title", a blank line, the body, a final line break).
void fill(const std::filesystem::path& memories, int count) {
    std::filesystem::create_directories(memories);
    for (int i = 0; i < count; ++i) {
        std::string body;
        while (body.size() < 1000) {
            body += words[(i * 7 + body.size()) % 16];
            body += ' ';
        }
        body += "Veja [[nota-" + std::to_string((i + 1) % count) + "]].";
        std::ofstream(memories / ("nota-" + std::to_string(i) + ".md"))
            << "# Nota " << i << " sobre " << words[i % 16] << "\n\n"
            << body << "\n";
    }
}

struct Painted : QObject {
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

double millis(qint64 nanos) { return nanos / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir temp;
    const std::filesystem::path user = temp.path().toStdString();
    qputenv("HOME", QByteArray::fromStdString(user.string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((user / ".config").string()));
    qunsetenv("QUILLBAY_HOME");
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    fill(user / ".quillbay" / "library" / "memories", count);

    QApplication::setOrganizationName("Quillbay");
    QApplication::setApplicationName("Quillbay");
    QApplication app(argc, argv);
    kit::Kit::install();
    kit::pinFontFamily();
    Settings settings;

    // Start: creation to the first paint of the list with its rows.
    QElapsedTimer start;
    start.start();
    LibraryWindow window(settings, kit::Appearance::light);
    window.resize(1180, 750);
    QListView* list = window.view().list()->listView();
    Painted paints;
    list->viewport()->installEventFilter(&paints);
    window.show();
    auto waitUntil = [&](auto done) {
        while (!done()) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (start.elapsed() > 60000) {
                const std::optional<QString>& problem = window.state().problem();
                std::fprintf(stderr, "the list never showed %d rows (%d shown%s%s)\n", count,
                             window.view().list()->model()->rowCount(), problem ? ": " : "",
                             problem ? qPrintable(*problem) : "");
                std::exit(1);
            }
        }
    };
    waitUntil([&] { return window.view().list()->model()->rowCount() == count; });
    paints.painted = false;
    waitUntil([&] { return paints.painted; });
    const double shown = millis(start.nsecsElapsed());

    // Keystrokes: each one's synchronous work plus the layout and paint it causes.
    QLineEdit* field = window.view().list()->searchField()->editor();
    field->setFocus();
    std::vector<double> strokes;
    const QString typed = QString::fromUtf8("deploy sexta");
    for (int round = 0; round < 3; ++round) {
        for (QChar c : typed) {
            QElapsedTimer stroke;
            stroke.start();
            QTest::keyClick(field, c.toLatin1());
            QApplication::processEvents();
            strokes.push_back(millis(stroke.nsecsElapsed()));
        }
        for (int i = 0; i < typed.size(); ++i) {
            QElapsedTimer stroke;
            stroke.start();
            QTest::keyClick(field, Qt::Key_Backspace);
            QApplication::processEvents();
            strokes.push_back(millis(stroke.nsecsElapsed()));
        }
    }
    if (qEnvironmentVariableIsSet("WINDOW_BENCH_DETAIL"))
        for (std::size_t i = 0; i < strokes.size(); ++i) std::printf("%zu %.2f\n", i, strokes[i]);
    std::vector<double> sorted = strokes;
    std::sort(sorted.begin(), sorted.end());
    std::printf("memories: %d\n", count);
    std::printf("window created to list painted: %.0f ms\n", shown);
    std::printf("keystrokes: %zu, median %.2f ms, 90th percentile %.2f ms, max %.2f ms\n", sorted.size(),
                sorted[sorted.size() / 2], sorted[sorted.size() * 9 / 10], sorted.back());
    return 0;
}
