#include "library/Library.h"
#include "support/Failure.h"
#include "LibraryTestSupport.h"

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
    for (std::string folder : {"home", "home/library", "home/library/memories", "home/library/skills", "home/library/mcps"})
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
    EXPECT_THROW(library.locked([](const auto&) -> int { throw std::runtime_error("body failed"); }), std::runtime_error);
    EXPECT_FALSE(fs::exists(tmp / "home" / ".lock"));

    writeText(tmp / "home" / ".lock", "123");
    try {
        library.locked([](const auto&) {});
        ADD_FAILURE() << "lock left behind was ignored";
    } catch (const Failure& failure) {
        EXPECT_STREQ(failure.what(), busy);
    }
    EXPECT_EQ(readText(tmp / "home" / ".lock"), "123") << "nobody clears another's lock";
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
