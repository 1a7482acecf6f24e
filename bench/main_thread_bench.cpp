// The longest main-thread stall while the real window opens and deletes the largest items the store
// accepts: a memory of 200,000 characters, a SKILL.md of one 1 MB paragraph, one of a 1 MB code
// block, one holding a 5 MB table and a skill folder of 50 MB. The stall is the longest gap between
// ticks of a 1 ms timer, from the moment the item is selected until its page is complete (the parse stored, the
// visible rows made), then while jumping to the end of the page, and from the confirmed deletion
// until the reload that follows it has landed. Run by hand: bench/main_thread.sh
#include "app/kit/Kit.h"
#include "app/kit/TextStyle.h"
#include "app/screens/item/DocumentView.h"
#include "app/screens/reader/MarkdownReader.h"
#include "app/support/Settings.h"
#include "app/window/LibraryView.h"
#include "app/window/LibraryViewState.h"
#include "app/window/LibraryWindow.h"
#include "bench/StallProbe.h"
#include "core/library/Library.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

using namespace quillbay::app;

using quillbay::Item;
using quillbay::Kind;
namespace fs = std::filesystem;

namespace {

bool serveUntil(const std::function<bool()>& done, int limit = 60'000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs `action` from the event loop while the probe watches, so its own time counts as a stall.
void measured(StallProbe& probe, const std::function<void()>& action) {
    probe.start();
    serve(20);
    bool ran = false;
    QTimer::singleShot(0, [&] {
        action();
        ran = true;
    });
    serveUntil([&] { return ran; });
}

std::string filler(std::size_t size, std::mt19937& random) {
    static const char words[] = "abcdefghijklmnopqrstuvwxyz      ";
    std::string text(size, ' ');
    for (char& c : text) c = words[random() % (sizeof words - 1)];
    return text;
}

std::string header(const std::string& name, const std::string& description) {
    return "---\nname: " + name + "\ndescription: " + description + "\n---\n";
}

void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Case {
    const char* label;
    Kind kind;
    std::string name;
};

// The largest items the store accepts, saved through it (the skill folder's other files beside).
std::vector<Case> fill(quillbay::Library& library) {
    std::mt19937 random(7);
    std::string memory;
    while (memory.size() < 199'000)
        memory += "Decisões da reunião, próximos passos e pendências. " + filler(400, random) + "\n\n";
    library.save(Kind::memories, "grande", "Memória de 200 mil caracteres", memory, std::nullopt);
    // Small items shown before each large one, so every large page is built afresh.
    library.save(Kind::memories, "pequena", "Pequena", "Uma nota curta.", std::nullopt);
    library.save(Kind::skills, "pequena", "", header("pequena", "Uma skill curta.") + "\n# Pequena\n", std::nullopt);

    std::string paragraph = header("paragrafo", "Um parágrafo de 1 MB.") + "\n";
    while (paragraph.size() < 1'000'000) paragraph += "palavra **forte** e *ênfase* " + filler(200, random) + " ";
    library.save(Kind::skills, "paragrafo", "", paragraph + "\n", std::nullopt);

    std::string code = header("codigo", "Um bloco de código de 1 MB.") + "\n```sh\n";
    for (int line = 0; code.size() < 1'000'000; ++line)
        code += "echo linha " + std::to_string(line) + " " + filler(60, random) + "\n";
    library.save(Kind::skills, "codigo", "", code + "```\n", std::nullopt);

    std::string table =
        header("tabela", "Uma tabela de 5 MB.") + "\n| coluna a | coluna b | coluna c |\n|---|---|---|\n";
    for (int row = 0; table.size() < 5'000'000; ++row)
        table += "| linha " + std::to_string(row) + " | " + filler(20, random) + " | `x` |\n";
    library.save(Kind::skills, "tabela", "", table, std::nullopt);

    library.save(Kind::skills, "pasta", "",
                 header("pasta", "Uma pasta de 50 MB.") + "\n# Pasta\n\nArquivos grandes ao lado.\n", std::nullopt);
    fs::path folder = library.root() / "skills" / "pasta";
    for (int i = 0; i < 40; ++i)
        write(folder / ("dir" + std::to_string(i % 8)) / ("big-" + std::to_string(i) + ".txt"),
              filler(1200 * 1024, random));
    for (int i = 0; i < 2000; ++i)
        write(folder / "small" / ("small-" + std::to_string(i) + ".txt"), filler(1024, random));
    return {{"memory, 200,000 characters", Kind::memories, "grande"},
            {"SKILL.md, one 1 MB paragraph", Kind::skills, "paragrafo"},
            {"SKILL.md, a 1 MB code block", Kind::skills, "codigo"},
            {"SKILL.md, a 5 MB table", Kind::skills, "tabela"},
            {"skill folder of 50 MB", Kind::skills, "pasta"}};
}

DocumentView* pageOf(LibraryWindow& window, const std::string& name) {
    for (DocumentView* page : window.findChildren<DocumentView*>())
        if (page->item().name == name && page->isVisible()) return page;
    return nullptr;
}

const Item* itemOf(LibraryWindow& window, const Case& c) {
    for (const Item& item : window.state().itemList().items())
        if (item.kind == c.kind && item.name == c.name) return &item;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir temp;
    const fs::path user = temp.path().toStdString();
    qputenv("HOME", QByteArray::fromStdString(user.string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((user / ".config").string()));
    qunsetenv("QUILLBAY_HOME");
    quillbay::Library library(user / ".quillbay", user);
    const std::vector<Case> cases = fill(library);

    QApplication::setOrganizationName("Quillbay");
    QApplication::setApplicationName("Quillbay");
    QApplication app(argc, argv);
    kit::Kit::install();
    kit::pinFontFamily();
    Settings settings;
    const bool raw = argc > 1 && std::string(argv[1]) == "--raw";
    settings.setValue("showMemorySource", raw);
    settings.setValue("showSkillSource", raw);

    LibraryWindow window(settings, kit::Appearance::light);
    window.resize(1180, 750);
    window.show();
    LibraryViewState& state = window.state();
    if (!serveUntil([&] { return state.itemList().initialized() && !state.itemList().loading(); }) || state.problem()) {
        std::fprintf(stderr, "the library did not load: %s\n", qPrintable(state.problem().value_or("")));
        return 1;
    }
    serve(300);

    StallProbe probe;
    std::printf("%s form, offscreen, window 1180 x 750\n", raw ? "raw" : "reading");
    for (const Case& c : cases) {
        const Item* item = itemOf(window, c);
        if (!item) {
            std::fprintf(stderr, "%s is not listed\n", c.label);
            return 1;
        }
        const std::string id = item->id();
        state.navigation().navigate(Page::library(c.kind));
        state.itemList().setSelection(std::string(quillbay::id(c.kind)) + "/pequena");
        serve(300);
        measured(probe, [&] { state.itemList().setSelection(id); });
        serveUntil([&] { return pageOf(window, c.name) != nullptr; });
        DocumentView* page = pageOf(window, c.name);
        MarkdownReader* reader = page ? page->findChild<MarkdownReader*>() : nullptr;
        serveUntil([&] { return !reader || reader->blocks().has_value(); });
        serve(400);  // the visible rows are made after the result arrives
        double open = probe.stop();

        probe.start();
        QScrollBar* bar = page->scrollArea()->verticalScrollBar();
        for (int step = 0; step < 60 && bar->value() < bar->maximum(); ++step) {
            bar->setValue(bar->value() + 4000);
            serve(20);
        }
        bar->setValue(bar->maximum());
        serve(200);
        double scrolling = probe.stop();

        measured(probe, [&] {
            state.requestDeletion(*itemOf(window, c));
            state.confirmDeletion();
        });
        serveUntil([&] { return !state.removing() && !state.itemList().loading(); });
        serve(200);
        double deletion = probe.stop();
        if (state.problem()) std::fprintf(stderr, "%s: %s\n", c.label, qPrintable(*state.problem()));
        std::printf("%-30s longest stall: opening %7.1f ms   scrolling to the end %7.1f ms   deleting %7.1f ms\n",
                    c.label, open, scrolling, deletion);
    }
    return 0;
}
