// How long opening an item page holds the main thread: a 200,000-character memory and a 1 MB
// SKILL.md, each shown offscreen at the window's detail size. "open" is the synchronous part
// (building the page, showing it and its first paint); "longest stall" is the longest gap between
// ticks of a 1 ms timer on the main thread from then until the page is complete (the parse result
// stored and the visible rows made), and again while scrolling to the end, which makes rows as
// they come into view. Run by hand: build-bench/bench/item_page_bench
#include "app/kit/Kit.h"
#include "app/kit/TextStyle.h"
#include "app/screens/editor/Editor.h"
#include "app/screens/item/DocumentView.h"
#include "app/screens/reader/LazyColumn.h"
#include "app/screens/reader/MarkdownReader.h"
#include "app/support/Settings.h"
#include "app/support/SystemClock.h"
#include "app/support/ThreadTaskRunner.h"
#include "app/support/UrlOpener.h"
#include "bench/StallProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace quillbay::app;

using quillbay::Item;
using quillbay::Kind;

namespace {

std::string memoryBody(std::size_t characters) {
    std::string body;
    for (int paragraph = 0; body.size() < characters; ++paragraph) {
        body +=
            "Parágrafo " + std::to_string(paragraph) + ": decisões da reunião, próximos passos e [[pauta-semanal]]. ";
        body +=
            "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore.\n\n";
    }
    body.resize(characters);  // ASCII at the cut
    return body;
}

std::string skillText(std::size_t bytes) {
    std::string text = "---\nname: grande\ndescription: Uma skill de 1 MB para medir a abertura da página.\n---\n";
    for (int section = 0; text.size() < bytes; ++section) {
        text += "## Seção " + std::to_string(section) +
                "\n\nTexto com **negrito**, *ênfase*, `código` e um [link](https://example.com).\n\n";
        text += "1. primeiro passo\n2. segundo passo\n   - detalhe\n   - outro detalhe\n\n";
        text += "> Uma citação curta.\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n```sh\nmake && make test\n```\n\n---\n\n";
    }
    return text;
}

struct Figures {
    double open;
    double stall;
    double scrollStall;
    double resize;
};

struct NoBrowser : UrlOpener {
    bool open(const QString&) override { return false; }
};

Figures openPage(const Item& item, Settings& settings) {
    ThreadTaskRunner runner;  // the window's runner, as the page gets it there
    NoBrowser browser;
    SystemClock pauses;
    StallProbe probe;
    QElapsedTimer clock;
    clock.start();
    auto page = std::make_unique<DocumentView>(item, std::vector<Item>{item},
                                               DocumentView::Services{settings, runner, browser, pauses});
    page->resize(820, 750);
    page->show();
    QCoreApplication::processEvents();  // the first paint
    double open = clock.nsecsElapsed() / 1e6;

    probe.start();
    MarkdownReader* reader = page->findChild<MarkdownReader*>();
    QElapsedTimer waited;
    waited.start();
    while (reader && !reader->blocks() && waited.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    serve(300);  // the visible rows are made after the result arrives
    double stall = probe.stop();

    probe.start();
    QScrollBar* bar = page->scrollArea()->verticalScrollBar();
    for (int step = 0; step < 40; ++step) {
        bar->setValue(bar->value() + 4000);
        serve(20);
    }
    double scrollStall = probe.stop();

    // A narrower window after all that scrolling: every row made so far is measured again.
    QElapsedTimer resizing;
    resizing.start();
    page->resize(700, 750);
    QCoreApplication::processEvents();
    double resize = resizing.nsecsElapsed() / 1e6;
    return {open, stall, scrollStall, resize};
}

void report(const char* name, const Item& item, Settings& settings) {
    std::vector<Figures> runs;
    for (int run = 0; run < 5; ++run) runs.push_back(openPage(item, settings));
    auto worst = [&](double Figures::*field) {
        double value = 0;
        for (const Figures& figures : runs) value = std::max(value, figures.*field);
        return value;
    };
    std::printf("%-38s open %6.1f ms   longest stall until complete %6.1f ms   while scrolling %6.1f ms"
                "   narrower afterwards %6.1f ms  (worst of 5)\n",
                name, worst(&Figures::open), worst(&Figures::stall), worst(&Figures::scrollStall),
                worst(&Figures::resize));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    kit::Kit::install();
    kit::pinFontFamily();
    Settings settings;

    Item memory{Kind::memories, "grande", "Memória grande", memoryBody(200'000), "", "v", {}, {}};
    Item skill{Kind::skills, "grande", "grande", skillText(1'000'000), "", "v", {}, {}};
    report("memory, 200,000 characters", memory, settings);
    report("SKILL.md, 1 MB", skill, settings);
    {
        // Not a target, for the record: the editor lays its whole text out when it opens.
        QTemporaryDir home;
        quillbay::Library library(std::filesystem::path(home.path().toStdString()), home.path().toStdString());
        ThreadTaskRunner runner;
        double worst = 0;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer clock;
            clock.start();
            Editor editor(library, quillbay::Draft::editing(memory), runner);
            editor.show();
            QCoreApplication::processEvents();
            worst = std::max(worst, clock.nsecsElapsed() / 1e6);
        }
        std::printf("%-38s open %6.1f ms  (worst of 5)\n", "editor, memory of 200,000 characters", worst);
    }
    settings.setValue("showSkillSource", true);
    report("SKILL.md, 1 MB, raw file", skill, settings);
    settings.setValue("showMemorySource", true);
    report("memory, 200,000 characters, raw", memory, settings);
    return 0;
}
