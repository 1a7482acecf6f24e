/*
 * Checks how the library saves, loads, lists and removes memories, skills and server definitions,
 * by comparing results, exact messages and the bytes left on disk. The Items tests work in a
 * temporary folder on the real file system and often plant files behind the library's back, so
 * that a later load or listing has to judge them. The ItemsOnAFailingDisk tests run the same
 * operations on an in-memory disk, where a chosen call can be made to fail and then healed. A
 * version ties the steps together: a save or load returns it, and a later save or removal must
 * present the current one.
 */
#include "core/library/Library.h"
#include "core/store/ItemCache.h"
#include "core/store/ServerConfig.h"
#include "core/support/Failure.h"
#include "core/tests/LibraryTestSupport.h"
#include "core/tests/MemoryDisk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quillbay;
using namespace quillbay::testing;

namespace {

// Expected for three different clashes: a version given for an item that does not exist, no
// version given for one that does, and a version that has gone stale.
const char* versionMessage = "O item já existe ou mudou em outra sessão. Reabra-o antes de editar.";
const char* memoryMessage = "Informe o título em uma linha (até 160 caracteres) e o texto da memória (até 200 mil).";

// The description is fixed because a test expects "Does things" back as the summary. The name goes
// into the front matter, so passing one that differs from the item's name yields a skill that the
// save refuses.
std::string skillText(const std::string& name, const std::string& body = "Body\n") {
    return "---\nname: " + name + "\ndescription: Does things\n---\n" + body;
}

// Sets access and modification time alike, to whole seconds, so that listing order does not depend
// on how fast the test ran. With AT_SYMLINK_NOFOLLOW a link would be stamped itself, not its
// target.
void setTime(const fs::path& path, time_t seconds) {
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

class Items : public ::testing::Test {
protected:
    // Must stay declared before library: members are built in this order, and the library's paths
    // come from tmp. Destruction runs the other way, so the folder outlives the library.
    TempFolder tmp;
    Library library{tmp / "home", tmp.path()};
    fs::path memories() const { return library.root() / "memories"; }

    void SetUp() override {
        // Takes the library's lock once with nothing to do inside it, before the test body starts
        // to touch the kind folders directly.
        library.locked([](const auto&) {});
    }
    std::vector<Item> list(std::vector<Kind> kinds) const { return library.items(kinds); }
};

}  // namespace

TEST_F(Items, SavesAndLoadsAMemory) {
    // Passing std::nullopt as the version means the item must be new. The padding around the title
    // is trimmed before it is written, so the heading on disk and the returned title agree.
    Item saved = library.save(Kind::memories, "notes", "  Padded title  ", "word", std::nullopt);
    EXPECT_EQ(readText(memories() / "notes.md"), "# Padded title\n\nword\n");
    EXPECT_EQ(saved.title, "Padded title");
    EXPECT_EQ(saved.body, "word");
    EXPECT_EQ(saved.summary, "word");
    // A memory's version is the hash of its file's bytes, so an edit made outside the library
    // changes it too.
    EXPECT_EQ(saved.version, sha256sum(memories() / "notes.md"));
    EXPECT_EQ(saved.id(), "memories/notes");
    EXPECT_EQ(saved.source(), "# Padded title\n\nword\n");
    EXPECT_EQ(mode(memories() / "notes.md"), 0600u);
    EXPECT_EQ(library.memory("notes"), saved);
    EXPECT_EQ(library.memory("absent"), std::nullopt);
}

TEST_F(Items, DerivesMemoryTitlesFromTheHeadingLine) {
    struct Case {
        std::string file, title, body;
    };
    // A heading needs "#", a space and a line end after it. "# Only a heading" has no line end and
    // "#Title" has no space, so both keep their whole text as the body and take the title from the
    // file name, "note". A heading that is blank after the space still counts and gives an empty
    // title. CRLF and U+2028 end the heading line just as a newline does.
    for (const Case& c : std::vector<Case>{
             {"#    \nbody text", "", "body text"},
             {"# Only a heading", "note", "# Only a heading"},
             {"# Title\r\n\r\n  body  \n", "Title", "body"},
             {"# Title\u2028next", "Title", "next"},
             {"No heading\n\nbody", "note", "No heading\n\nbody"},
             {"#Title\nbody", "note", "#Title\nbody"},
         }) {
        writeText(memories() / "note.md", c.file);
        auto item = library.memory("note");
        ASSERT_TRUE(item);
        EXPECT_EQ(item->title, c.title) << c.file;
        EXPECT_EQ(item->body, c.body) << c.file;
    }
}

TEST_F(Items, MemoryLimits) {
    std::string body300(300, 'b');
    // The summary is cut, not refused: of 300 characters the first 230 remain.
    EXPECT_EQ(library.save(Kind::memories, "long", "T", body300, std::nullopt).summary, std::string(230, 'b'));
    // Both limits are inclusive: exactly 160 title characters and 200000 body characters are
    // accepted. The cases below go one over.
    EXPECT_NO_THROW(library.save(Kind::memories, "max", std::string(160, 't'), std::string(200000, 'x'), std::nullopt));
    // A character outside the BMP counts as two units.
    struct Case {
        std::string title, body;
    };
    // The emoji title has 80 + 1 + 79 = 160 characters but 80 + 2 + 79 = 161 units, so it is
    // refused. "Title\n" shows that a line break at the end is an error, although spaces at the
    // ends are trimmed. A title or body of nothing but white space counts as empty.
    for (const Case& c : std::vector<Case>{
             {std::string(161, 't'), "body"},
             {std::string(80, 't') + "😀" + std::string(79, 't'), "body"},
             {"Title\n", "body"},
             {"Two\nlines", "body"},
             {"   ", "body"},
             {"Title", " \n "},
             {"Title", std::string(200001, 'x')},
         })
        EXPECT_EQ(failureOf([&] { library.save(Kind::memories, "bad", c.title, c.body, std::nullopt); }),
                  memoryMessage);
    // The input is checked before anything is written, so seven refused saves leave no file.
    EXPECT_FALSE(fs::exists(memories() / "bad.md"));
}

TEST_F(Items, SaveChecksTheVersion) {
    // A version for an item that does not exist is a conflict, not a request to create it: the
    // caller believes it is editing something that has since gone.
    EXPECT_EQ(failureOf([&] { library.save(Kind::memories, "n", "T", "b", "0123"); }), versionMessage);
    EXPECT_EQ(failureKindOf([&] { library.save(Kind::memories, "n", "T", "b", "0123"); }),
              FailureKind::changedElsewhere);
    EXPECT_EQ(failureKindOf([&] { library.save(Kind::memories, "n", "", "b", std::nullopt); }),
              FailureKind::invalidInput);
    Item first = library.save(Kind::memories, "n", "T", "b", std::nullopt);
    // Without a version a save may only create, so it cannot overwrite the existing "n".
    EXPECT_EQ(failureOf([&] { library.save(Kind::memories, "n", "T", "c", std::nullopt); }), versionMessage);
    Item second = library.save(Kind::memories, "n", "T", "c", first.version);
    EXPECT_NE(second.version, first.version);
    // The second save replaced first.version, so using it again is refused, and the file read
    // below still holds "c", not "d".
    EXPECT_EQ(failureOf([&] { library.save(Kind::memories, "n", "T", "d", first.version); }), versionMessage);
    EXPECT_EQ(readText(memories() / "n.md"), "# T\n\nc\n");
    EXPECT_EQ(failureOf([&] { library.save(Kind::memories, "Bad Name", "T", "b", std::nullopt); }),
              "Use até 64 letras minúsculas, números e hífens. Verifique nomes reservados.");
}

TEST_F(Items, SavesSkillsAndTheirFolderVersion) {
    // For a skill the title argument plays no part. The title comes from the front matter, whose
    // name must equal the item's name.
    EXPECT_EQ(failureOf([&] { library.save(Kind::skills, "tool", "ignored", skillText("other"), std::nullopt); }),
              "O campo name de SKILL.md deve ser igual a tool.");
    Item skill = library.save(Kind::skills, "tool", "ignored", skillText("tool"), std::nullopt);
    EXPECT_EQ(skill.title, "tool");
    EXPECT_EQ(skill.summary, "Does things");
    EXPECT_EQ(skill.body, skillText("tool"));
    EXPECT_EQ(library.file(skill), library.root() / "skills" / "tool" / "SKILL.md");
    EXPECT_EQ(mode(library.root() / "skills" / "tool"), 0700u);

    writeText(library.root() / "skills" / "tool" / "script.sh", "echo");
    // A skill's version covers its whole folder: adding script.sh changes it while SKILL.md stays
    // the same.
    EXPECT_NE(loaded(library, Kind::skills, "tool")->version, skill.version);

    // Inside a skill folder this file makes the listing fail, whereas directly in the memories
    // folder the listing skips it. The skill's contents are taken as a whole, so nothing in them
    // is passed over silently.
    writeText(library.root() / "skills" / "tool" / ".DS_Store", "");
    EXPECT_EQ(failureOf([&] {
                  list({Kind::memories, Kind::skills});
              }),
              "Remova o arquivo sensível ou local antes de importar: .DS_Store");
}

TEST_F(Items, SavesNormalisedServerDefinitions) {
    // The definition is rewritten, not stored as typed: the command is trimmed, the missing env
    // becomes an empty list, the keys are sorted and the text is indented. The order of args is
    // kept, since it matters to the command.
    Item server = library.save(Kind::mcps, "docs", "ignored",
                               R"({"type":"stdio","command":"  npx  ","args":["-y","pkg/x"]})", std::nullopt);
    std::string file = readText(library.root() / "mcps" / "docs.json");
    EXPECT_EQ(file, "{\n  \"args\": [\n    \"-y\",\n    \"pkg/x\"\n  ],\n  \"command\": \"npx\",\n  \"env\": [],\n"
                    "  \"type\": \"stdio\"\n}\n");
    // The summary is the command for a stdio server and the URL for an http one.
    EXPECT_EQ(server.summary, "npx");
    EXPECT_EQ(server.body, file);
    Item http = library.save(Kind::mcps, "web", "", R"({"type":"http","url":"https://example.com/mcp"})", std::nullopt);
    EXPECT_EQ(http.summary, "https://example.com/mcp");
}

TEST_F(Items, LoadRefusesBrokenFiles) {
    // The byte 0xFF cannot occur in UTF-8, so one is enough to make the file unreadable as text.
    writeText(memories() / "bin.md", "bad \xFF bytes");
    EXPECT_EQ(failureOf([&] { library.memory("bin"); }),
              "Arquivo ausente ou fora de UTF-8 em " + (memories() / "bin.md").string());
    fs::remove(memories() / "bin.md");

    fs::create_directories(library.root() / "skills" / "empty");
    // A skill folder without SKILL.md is reported by the path of the file that should be there,
    // not by the folder.
    EXPECT_EQ(failureOf([&] { loaded(library, Kind::skills, "empty"); }),
              "Arquivo ausente ou fora de UTF-8 em " + (library.root() / "skills" / "empty" / "SKILL.md").string());
    writeText(library.root() / "skills" / "flat", "not a folder");
    EXPECT_EQ(failureOf([&] { loaded(library, Kind::skills, "flat"); }), "Pasta de skill inválida.");

    writeText(tmp / "elsewhere.md", "# T\n\nb");
    // The target is a well-formed memory, so the refusal can come only from the link itself.
    fs::create_symlink(tmp / "elsewhere.md", memories() / "link.md");
    EXPECT_EQ(failureOf([&] { library.memory("link"); }),
              "Arquivo inválido ou link em " + (memories() / "link.md").string());

    // A socket cannot be opened at all: its type still decides the message.
    fs::path socketPath = memories() / "sock.md";
    int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a fixed array. A strictly smaller size leaves room for the terminating zero that
    // strcpy writes, and a long temporary path stops the test here instead of overrunning the
    // array.
    ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding creates the socket's entry in the folder, and that entry stays after the descriptor
    // is closed, so the load still finds it.
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(socketFd);
    EXPECT_EQ(failureOf([&] { library.memory("sock"); }), "Arquivo inválido ou link em " + socketPath.string());
}

TEST_F(Items, ListingIsStrictButSkipsSystemFiles) {
    library.save(Kind::memories, "kept", "T", "b", std::nullopt);
    writeText(memories() / ".DS_Store", "");
    // A file with this kind of name, as an interrupted write would leave, is skipped: the count
    // below stays at 1.
    writeText(memories() / ".quillbay-0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9", "half-written");
    EXPECT_EQ(list({Kind::memories}).size(), 1u);

    writeText(memories() / "stray.txt", "");
    EXPECT_EQ(failureOf([&] { list({Kind::memories}); }), "Arquivo inesperado: stray.txt");
    // The extension is compared with its case, so STRAY.MD is as unexpected as a .txt file.
    fs::rename(memories() / "stray.txt", memories() / "STRAY.MD");
    EXPECT_EQ(failureOf([&] { list({Kind::memories}); }), "Arquivo inesperado: STRAY.MD");

    // A later kind's listing error does not win over an earlier kind's failure.
    fs::remove_all(library.root() / "skills");
    std::vector<Kind> both{Kind::memories, Kind::skills};
    EXPECT_EQ(failureOf([&] { catalogOf(library, both); }), "Arquivo inesperado: STRAY.MD");
}

TEST_F(Items, AServerFileThatIsNotJsonFailsTheListingNamingTheFile) {
    library.save(Kind::mcps, "good", "", R"({"type":"http","url":"https://example.com/mcp"})", std::nullopt);
    const fs::path broken = library.root() / "mcps" / "broken.json";
    struct Case {
        std::string text, failure;
    };
    const std::vector<Case> cases = {
        {"{\n  \"type\": \"http\",\n  \"url\": \"https://x.dev/mcp\"\n", "JSON inválido na linha 4, coluna 1 em "},
        {"42", "JSON inválido na linha 1, coluna 1 em "},
    };
    for (const Case& c : cases) {
        writeText(broken, c.text);
        EXPECT_EQ(failureOf([&] { list({Kind::mcps}); }), c.failure + broken.string()) << c.text;
        // Loading the item by name must give the same message as the listing, path included.
        EXPECT_EQ(failureOf([&] { loaded(library, Kind::mcps, "broken"); }), c.failure + broken.string()) << c.text;
    }
    // A definition that is JSON but breaks a rule keeps its own sentence.
    writeText(broken, R"({"type":"http","url":"ftp://x.dev/mcp"})");
    // The expected text comes from calling serverConfig directly, which shows that no file name is
    // added to a rule's message.
    EXPECT_EQ(failureOf([&] { list({Kind::mcps}); }),
              failureOf([] { serverConfig(R"({"type":"http","url":"ftp://x.dev/mcp"})"); }));
}

TEST_F(Items, LargeListingReportsTheFirstFailureInListingOrder) {
    // Enough items to load on several threads; the failures come from both the name check and loading.
    for (int i = 0; i < 300; ++i) writeText(memories() / ("m" + std::to_string(i) + ".md"), "# T\n\nbody");
    writeText(memories() / "stray.txt", "");
    writeText(memories() / "bin.md", "\xFF");
    std::string expected;
    // Walks the folder in the order the library's listing is expected to follow and stops at the
    // first of the two bad names. The expectation therefore holds whichever comes first, and does
    // not depend on which thread finishes first.
    for (const std::string& name : listFolder(memories())) {
        if (name == "stray.txt") expected = "Arquivo inesperado: stray.txt";
        if (name == "bin.md") expected = "Arquivo ausente ou fora de UTF-8 em " + (memories() / "bin.md").string();
        if (!expected.empty()) break;
    }
    EXPECT_EQ(failureOf([&] { list({Kind::memories}); }), expected);
}

TEST_F(Items, ListsNewestFirstKeepingOrderAmongEqualDates) {
    library.save(Kind::memories, "old", "T", "b", std::nullopt);
    library.save(Kind::memories, "new", "T", "b", std::nullopt);
    library.save(Kind::skills, "tool", "", skillText("tool"), std::nullopt);
    setTime(memories() / "old.md", 1000);
    setTime(memories() / "new.md", 3000);
    // A skill's date is taken from SKILL.md, so that file is stamped and not the folder. It ties
    // with new.md at 3000, and the tie goes to the memory because memories is the first kind asked
    // for. old.md, at 1000, comes last.
    setTime(library.root() / "skills" / "tool" / "SKILL.md", 3000);
    std::vector<std::string> ids;
    for (const Item& item : list({Kind::memories, Kind::skills})) ids.push_back(item.id());
    EXPECT_THAT(ids, ::testing::ElementsAre("memories/new", "skills/tool", "memories/old"));
}

// Anyone may stamp a file past what the clock holds (after 2262); it lists as the newest, not wrapped into the past.
TEST_F(Items, AFileStampedBeyondTheClockListsAsTheNewest) {
    library.save(Kind::memories, "later", "T", "b", std::nullopt);
    library.save(Kind::memories, "now", "T", "b", std::nullopt);
    setTime(memories() / "later.md", 10'000'000'000);  // the year 2286
    setTime(memories() / "now.md", 1'700'000'000);
    ItemCache cache;
    const std::vector<Kind> kinds{Kind::memories};
    // Runs the same checks on the listing without a cache and on the one filled through an empty
    // cache, so both must treat the date alike.
    for (const std::vector<Item>& items : {list(kinds), library.items(kinds, cache)}) {
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].name, "later");
        // Ten billion seconds are 10^19 nanoseconds, more than a signed 64-bit count can hold
        // (about 9.22 × 10^18), so the date is held at the clock's maximum.
        EXPECT_EQ(items[0].modified, WallClock::time_point::max());
        EXPECT_EQ(items[1].name, "now");
    }
}

TEST_F(Items, RemovesToTheTrashOnlyWhenUnchanged) {
    Item skill = library.save(Kind::skills, "tool", "", skillText("tool"), std::nullopt);
    // Adding a file changes the folder's version, so the item returned by the save is out of date
    // and its removal is refused.
    writeText(library.root() / "skills" / "tool" / "extra.txt", "x");
    EXPECT_EQ(failureOf([&] { library.remove(skill); }), "O item mudou em outra sessão. Atualize antes de excluir.");
    // Loading again picks up the version that includes extra.txt, which is what lets the removal
    // go through.
    Item current = *loaded(library, Kind::skills, "tool");
    library.remove(current);
    EXPECT_FALSE(fs::exists(library.root() / "skills" / "tool"));
    std::vector<std::string> trash = listFolder(library.home() / "trash");
    ASSERT_EQ(trash.size(), 1u);
    // The trash gets one entry per removal, with the item under its own name inside it, extra
    // files included.
    EXPECT_EQ(readText(library.home() / "trash" / trash[0] / "tool" / "extra.txt"), "x");
    // An item already gone is treated like one that changed: the same sentence, not a silent
    // success.
    EXPECT_EQ(failureOf([&] { library.remove(current); }), "O item mudou em outra sessão. Atualize antes de excluir.");
}

namespace {

using Call = MemoryDisk::Call;

// The library's items on an in-memory disk.
class ItemsOnAFailingDisk : public ::testing::Test, protected MemoryLibrary {
protected:
    fs::path memories() const { return library.root() / "memories"; }

    void SetUp() override {
        library.locked([](const auto&) {});
    }
};

}  // namespace

TEST_F(ItemsOnAFailingDisk, EveryItemOperationReachesOnlyTheHostsDisk) {
    Item memory = library.save(Kind::memories, "notes", "Title", "word", std::nullopt);
    Item skill = library.save(Kind::skills, "tool", "", skillText("tool"), std::nullopt);
    library.save(Kind::mcps, "web", "", R"({"type":"http","url":"https://example.com/mcp"})", std::nullopt);
    EXPECT_EQ(disk->bytes(memories() / "notes.md"), "# Title\n\nword\n");
    FileStatus status;
    ASSERT_EQ(disk->status(memories() / "notes.md", status), 0);
    EXPECT_EQ(status.mode, 0600u);
    EXPECT_EQ(library.memory("notes"), memory);

    std::vector<std::string> ids;
    for (const Item& item : library.items(allKinds)) ids.push_back(item.id());
    // The item saved last comes first, in line with the newest-first order.
    EXPECT_THAT(ids, ::testing::ElementsAre("mcps/web", "skills/tool", "memories/notes"));
    library.remove(skill);
    EXPECT_FALSE(disk->exists(library.root() / "skills" / "tool"));
    EXPECT_EQ(disk->names(library.home() / "trash").size(), 1u);
    // fs:: looks at the real file system while disk-> looks at the in-memory one, so an operation
    // that went around the host's disk would leave something here.
    EXPECT_TRUE(fs::is_empty(tmp / "home")) << "the real home holds only the lock, while it is held";
}

// A full disk, a read-only mount, an I/O error: a save that fails keeps the item as it was, leaves nothing
// half-written in its folder, and the next listing is whole.
TEST_F(ItemsOnAFailingDisk, ASaveThatFailsKeepsTheItemAsItWas) {
    Item before = library.save(Kind::memories, "notes", "Title", "old", std::nullopt);
    const fs::path file = memories() / "notes.md";
    struct Case {
        Call call;
        int error;
        std::string sentence;
    };
    // A failure while writing the new file names the folder, since the item's own file has not
    // been touched yet. A failure while putting it in place names that file.
    const Case cases[] = {
        {Call::writeNew, ENOSPC, "Não foi possível escrever em " + memories().string()},
        {Call::writeNew, EDQUOT, "Não foi possível escrever em " + memories().string()},
        {Call::writeNew, EROFS, "Não foi possível escrever em " + memories().string()},
        {Call::replace, EIO, "Falha ao salvar " + file.string()},
    };
    for (const Case& c : cases) {
        disk->fail(c.call, c.error);
        std::string label = std::strerror(c.error);
        // before.version stays valid through the whole loop because no failed save changes the
        // item. Had one done so, the next round would report a version conflict instead of the
        // disk's sentence.
        EXPECT_EQ(failureOf([&] { library.save(Kind::memories, "notes", "Title", "new", before.version); }), c.sentence)
            << label;
        disk->heal();
        // Checked after healing, so the names show what the failed save left behind: a leftover
        // temporary file would appear next to notes.md.
        EXPECT_THAT(disk->names(memories()), ::testing::ElementsAre("notes.md")) << label;
        EXPECT_EQ(library.items(std::vector<Kind>{Kind::memories}), std::vector<Item>{before}) << label;
    }
}

// The errors a listing meets fail it with the platform's error: a kind folder that cannot be listed, a file
// that cannot be opened (a folder no longer searchable, as only another user than root sees), a read error
// in the middle of thousands of files.
TEST_F(ItemsOnAFailingDisk, AListingFailsWithTheErrorOfAFolderOrFileItCannotRead) {
    // Places the files on the disk directly instead of saving a hundred items through the library.
    for (int i = 0; i < 100; ++i) disk->file(memories() / ("m" + std::to_string(i) + ".md"), "# T\n\nbody");
    const std::vector<Kind> kinds{Kind::memories};
    ASSERT_EQ(library.items(kinds).size(), 100u);
    struct Case {
        Call call;
        int error;
        std::optional<fs::path> at;
    };
    // The case without a path is not tied to one file. m57.md in the last case is also the memory
    // loaded by name below, so that load meets the same error.
    const Case cases[] = {
        {Call::list, EACCES, memories()},
        {Call::read, EACCES, std::nullopt},
        {Call::read, EIO, memories() / "m57.md"},
    };
    for (const Case& c : cases) {
        disk->fail(c.call, c.error, c.at);
        std::string label = std::to_string(static_cast<int>(c.call)) + " " + std::strerror(c.error);
        EXPECT_EQ(errorOf([&] { library.items(kinds); }), c.error) << label;
        // Loading one memory by name does not list its folder, so a listing failure leaves it
        // unaffected and the expected error is 0. Both read failures do reach it.
        EXPECT_EQ(errorOf([&] { library.memory("m57"); }), c.call == Call::list ? 0 : c.error) << label;
        disk->heal();
    }
    EXPECT_EQ(library.items(kinds).size(), 100u);
}

TEST_F(ItemsOnAFailingDisk, ARemovalThatCannotMoveTheItemKeepsIt) {
    Item memory = library.save(Kind::memories, "notes", "Title", "word", std::nullopt);
    // EXDEV is what a rename across file systems returns. The removal passes it on and does not
    // fall back to deleting the item.
    disk->fail(Call::move, EXDEV);
    EXPECT_EQ(errorOf([&] { library.remove(memory); }), EXDEV);
    disk->heal();
    EXPECT_EQ(library.memory("notes"), memory);
    // The Item from before the failure is still accepted, so the failed attempt did not change the
    // version.
    library.remove(memory);
    EXPECT_EQ(library.memory("notes"), std::nullopt);
}
