#include "core/store/TreeCopy.h"

#include "core/tests/MemoryDisk.h"
#include "core/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <system_error>

using namespace quillbay;
using namespace quillbay::testing;

namespace {

using Call = MemoryDisk::Call;

unsigned modeIn(const MemoryDisk& disk, const fs::path& path) {
    FileStatus status;
    EXPECT_EQ(disk.status(path, status), 0) << path;
    return status.mode;
}

// The path a std::system_error names, with its error number; empty when none is thrown.
std::pair<int, std::string> systemErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::system_error& error) {
        return {error.code().value(), error.what()};
    }
    return {0, ""};
}

}  // namespace

// A copy records only the owner's execute bit, unless it keeps the modes of the user's files, set on each folder
// once it is filled (a read-only folder is copied whole).
TEST(TreeCopy, CopiesEveryFileWithItsModeRule) {
    MemoryDisk disk;
    disk.file("/s/run.sh", "#!/bin/sh\n", 0755);
    disk.file("/s/notes.txt", "notes", 0644);
    disk.file("/s/sealed/inner", "inner", 0400);
    disk.own("/s", static_cast<std::uint32_t>(::geteuid()), 0750);
    disk.own("/s/sealed", static_cast<std::uint32_t>(::geteuid()), 0500);

    struct Case {
        fs::path to;
        bool keepModes;
        unsigned folder, script, notes, sealed, inner;
    };
    for (const Case& c :
         {Case{"/plain", false, 0700, 0700, 0600, 0700, 0600}, Case{"/kept", true, 0750, 0755, 0644, 0500, 0400}}) {
        copyTree("/s", c.to, c.keepModes, disk);
        EXPECT_EQ(disk.bytes(c.to / "run.sh"), "#!/bin/sh\n");
        EXPECT_EQ(disk.bytes(c.to / "sealed/inner"), "inner");
        EXPECT_EQ(modeIn(disk, c.to), c.folder) << c.to;
        EXPECT_EQ(modeIn(disk, c.to / "run.sh"), c.script) << c.to;
        EXPECT_EQ(modeIn(disk, c.to / "notes.txt"), c.notes) << c.to;
        EXPECT_EQ(modeIn(disk, c.to / "sealed"), c.sealed) << c.to;
        EXPECT_EQ(modeIn(disk, c.to / "sealed/inner"), c.inner) << c.to;
    }
    copyTree("/s/notes.txt", "/single", false, disk);
    EXPECT_EQ(disk.bytes("/single"), "notes");
}

// Each step that fails names the side it failed on; a link is refused, and nothing is ever replaced.
TEST(TreeCopy, AFailingStepNamesItsSideAndALinkIsRefused) {
    struct Case {
        Call call;
        int error;
        std::optional<fs::path> at;  // where the fault is set
        fs::path named;              // what the error names
    };
    const Case cases[] = {
        {Call::makeFolder, EACCES, fs::path("/to"), "/to"},
        {Call::list, EIO, fs::path("/s/sub"), "/s/sub"},
        {Call::copyFile, ENOSPC, fs::path("/s/sub/b"), "/to/sub/b"},
        {Call::changeMode, EPERM, fs::path("/to/sub"), "/to/sub"},
        {Call::status, EIO, fs::path("/s/sub"), "/s/sub"},
    };
    for (const Case& c : cases) {
        MemoryDisk disk;
        disk.file("/s/a", "a");
        disk.file("/s/sub/b", "b");
        disk.fail(c.call, c.error, c.at);
        auto [error, what] = systemErrorOf([&] { copyTree("/s", "/to", true, disk); });
        EXPECT_EQ(error, c.error) << c.named;
        EXPECT_NE(what.find(c.named.string()), std::string::npos) << what;
    }

    MemoryDisk disk;
    disk.file("/s/a", "a");
    disk.link("/s/link", fs::path("/s/a"));
    EXPECT_EQ(failureOf([&] { copyTree("/s", "/to", false, disk); }), "Arquivo inválido ou link em /s/link");
    disk.file("/taken", "theirs");
    EXPECT_EQ(systemErrorOf([&] { copyTree("/s/a", "/taken", false, disk); }).first, EEXIST);
    EXPECT_EQ(disk.bytes("/taken"), "theirs");
}
