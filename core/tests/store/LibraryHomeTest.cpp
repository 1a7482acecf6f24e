#include "core/library/Library.h"
#include "core/support/Failure.h"
#include "core/tests/LibraryTestSupport.h"
#include "core/tests/LiveLock.h"
#include "core/tests/MemoryDisk.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace quillbay;
using namespace quillbay::testing;

namespace {
const char* busy = "Biblioteca ocupada. Aguarde a outra operação e tente de novo.";
}

TEST(Library, ResolvesItsHome) {
    TempFolder tmp;
    auto variable = [](std::string value) { return Host::with({{"QUILLBAY_HOME", std::move(value)}}); };
    EXPECT_EQ(Library(std::nullopt, tmp.path(), Host::with({})).home(), tmp / ".quillbay");
    EXPECT_EQ(Library(tmp / "explicit", tmp.path(), Host::with({})).home(), tmp / "explicit");

    EXPECT_EQ(Library(std::nullopt, tmp.path(), variable((tmp / "from-env").string())).home(), tmp / "from-env");
    EXPECT_EQ(Library(tmp / "explicit", tmp.path(), variable((tmp / "from-env").string())).home(), tmp / "explicit");
    EXPECT_FALSE(fs::exists(tmp / "from-env")) << "creation touches nothing";

    EXPECT_EQ(Library(std::nullopt, tmp.path(), variable("")).home(), tmp / ".quillbay");
    EXPECT_EQ(Library(std::nullopt, tmp.path(), variable("rel/home")).home(), fs::current_path() / "rel/home");
    {
        // The real host reads this process's environment.
        ScopedEnv set("QUILLBAY_HOME", (tmp / "from-env").string());
        EXPECT_EQ(Library(std::nullopt, tmp.path()).home(), tmp / "from-env");
    }
    EXPECT_EQ(Library(tmp / "h", tmp.path()).root(), tmp / "h" / "library");
}

// Only a locked body gets the proof that the lock is held.
static_assert(!std::is_constructible_v<Locked, const LibraryHome&>);
static_assert(!std::is_copy_constructible_v<Locked>);

TEST(Library, LockHoldsThePidAndLaysOutTheLibrary) {
    TempFolder tmp;
    Library library(tmp / "home", tmp.path());
    std::string inside = library.locked([&](const auto&) { return readText(tmp / "home" / ".lock"); });
    EXPECT_EQ(inside, std::to_string(::getpid()));
    EXPECT_FALSE(fs::exists(tmp / "home" / ".lock"));
    for (std::string folder :
         {"home", "home/library", "home/library/memories", "home/library/skills", "home/library/mcps"})
        EXPECT_EQ(mode(tmp / folder), 0700u) << folder;
}

TEST(Library, LockIsBusyWhileHeldAndReleasedAfterFailures) {
    TempFolder tmp;
    Library library(tmp / "home", tmp.path());
    library.locked([&](const auto&) {
        try {
            library.locked([](const auto&) {});
            ADD_FAILURE() << "nested lock taken";
        } catch (const Failure& failure) {
            EXPECT_STREQ(failure.what(), busy);
        }
    });
    EXPECT_THROW(library.locked([](const auto&) -> int { throw std::runtime_error("body failed"); }),
                 std::runtime_error);
    EXPECT_FALSE(fs::exists(tmp / "home" / ".lock"));

    LiveLock held(tmp / "home", "123");
    try {
        library.locked([](const auto&) {});
        ADD_FAILURE() << "a live holder's lock was ignored";
    } catch (const Failure& failure) {
        EXPECT_STREQ(failure.what(), busy);
    }
    EXPECT_EQ(readText(tmp / "home" / ".lock"), "123") << "nobody clears a live holder's lock";
}

// A lock file nobody holds (its holder died) is taken over, and the dead holder's temporary files and
// staging folders go with it; names of other forms, deeper files and what a link points to stay.
TEST(Library, ALockLeftByADeadHolderIsTakenOverWithItsLeftoversRemoved) {
    const std::string uuid = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
    for (std::string left : {"4242", ""}) {
        TempFolder tmp;
        Library library(tmp / "home", tmp.path());
        library.save(Kind::memories, "note", "Note", "Body.", std::nullopt);
        library.save(Kind::skills, "tool", "", "---\nname: tool\ndescription: D\n---\nBody\n", std::nullopt);
        const fs::path home = tmp / "home", root = home / "library";
        const std::vector<fs::path> gone = {home / (".quillbay-" + uuid),
                                            home / uuid / "staged/SKILL.md",
                                            root / (".quillbay-" + uuid),
                                            root / "memories" / (".quillbay-" + uuid),
                                            root / "mcps" / (".quillbay-" + uuid),
                                            root / "skills" / (".quillbay-" + uuid) / "SKILL.md",
                                            root / "skills/tool" / (".quillbay-" + uuid)};
        const std::vector<fs::path> kept = {home / ".quillbay-notes",
                                            home / "3f2504e0-4f89-41d3-9a0c-0305e82c3301",
                                            home / "backups" / uuid / "x.json",
                                            home / "trash" / uuid / "old.md",
                                            root / "memories" / (".quillbay-" + uuid + ".md"),
                                            root / "skills/tool/sub" / (".quillbay-" + uuid),
                                            tmp / "outside/kept.txt"};
        for (const fs::path& path : gone) writeText(path, "x");
        for (const fs::path& path : kept) writeText(path, "x");
        fs::create_directory_symlink(tmp / "outside", home / "0C4B5E7A-1D2F-4A3B-8C9D-0E1F2A3B4C5D");
        writeText(home / ".lock", left);

        std::string inside = library.locked([&](const auto&) { return readText(home / ".lock"); });
        EXPECT_EQ(inside, std::to_string(::getpid())) << left;
        EXPECT_FALSE(fs::exists(home / ".lock"));
        for (const fs::path& path : gone) EXPECT_FALSE(fs::exists(path)) << path;
        EXPECT_FALSE(fs::exists(home / uuid));
        EXPECT_FALSE(fs::exists(fs::symlink_status(home / "0C4B5E7A-1D2F-4A3B-8C9D-0E1F2A3B4C5D")));
        for (const fs::path& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
        EXPECT_EQ(loaded(library, Kind::memories, "note")->body, "Body.");
        EXPECT_TRUE(loaded(library, Kind::skills, "tool"));
    }
}

// As ssh refuses loose permissions: another user's folder, or one every user may write, is not a library.
TEST(Library, RefusesAHomeOrLibraryFolderOthersMayChange) {
    struct Case {
        std::string folder;
        unsigned mode;
        bool accepted;
    };
    const Case cases[] = {
        {"home", 0700, true},  {"home", 0750, true},    {"home", 0770, true},     {"home", 0777, false},
        {"home", 0702, false}, {"library", 0770, true}, {"library", 0707, false}, {"home", 01777, false},
    };
    for (const Case& c : cases) {
        TempFolder tmp;
        Library library(tmp / "home", tmp.path());
        library.locked([](const auto&) {});
        const fs::path folder = c.folder == "home" ? library.home() : library.root();
        ::chmod(folder.c_str(), c.mode);
        std::string message = failureOf([&] { library.locked([](const auto&) {}); });
        std::string label = c.folder + " " + std::to_string(c.mode);
        if (c.accepted) {
            EXPECT_EQ(message, "") << label;
        } else {
            EXPECT_EQ(message, "A pasta " + folder.string() +
                                   " é de outro usuário ou pode ser alterada por qualquer usuário. Corrija o "
                                   "dono e as permissões e tente de novo.")
                << label;
        }
        EXPECT_FALSE(fs::exists(library.home() / ".lock")) << label;
    }
}

// Another user's folder, which only root could make on a real disk: the owner comes from the host's disk.
TEST(Library, RefusesAHomeOrLibraryFolderOfAnotherUser) {
    for (std::string folder : {"home", "library"}) {
        TempFolder tmp;
        fs::create_directories(tmp / "home");  // the lock file is always made on the real disk
        auto disk = std::make_shared<MemoryDisk>();
        Library library(tmp / "home", tmp.path(), MemoryDisk::hostOn(disk));
        library.locked([](const auto&) {});
        const fs::path path = folder == "home" ? library.home() : library.root();
        disk->own(path, static_cast<std::uint32_t>(::geteuid()) + 1);
        EXPECT_EQ(failureOf([&] { library.locked([](const auto&) {}); }),
                  "A pasta " + path.string() +
                      " é de outro usuário ou pode ser alterada por qualquer usuário. Corrija o dono e as "
                      "permissões e tente de novo.")
            << folder;
        EXPECT_FALSE(fs::exists(tmp / "home" / ".lock")) << folder;
    }
}

TEST(Library, RefusesALinkedLibraryFolder) {
    TempFolder tmp;
    fs::create_directories(tmp / "real");
    fs::create_directories(tmp / "home");
    fs::create_directory_symlink(tmp / "real", tmp / "home" / "library");
    Library library(tmp / "home", tmp.path());
    try {
        library.locked([](const auto&) {});
        ADD_FAILURE() << "linked library accepted";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.what(), "Pasta inválida ou link em " + (tmp / "home" / "library").string());
    }
    EXPECT_FALSE(fs::exists(tmp / "home" / ".lock"));
}

TEST(Library, LockThatCannotBeCreatedIsReported) {
    TempFolder tmp;
    Library library(tmp / "home", tmp.path());
    std::string message;
    withoutFreeDescriptors([&] { message = failureOf([&] { library.locked([](const auto&) {}); }); });
    EXPECT_EQ(message, "Sem acesso de gravação em " + (tmp / "home").string());
    EXPECT_FALSE(fs::exists(tmp / "home" / ".lock"));
}
