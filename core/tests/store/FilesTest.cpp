/*
 * Checks the file functions beneath the library: reading, atomic writing, digests of files and
 * trees, moving, name rules and tidying up. The first part runs on real temporary folders, where
 * links, modes and a FIFO behave as the system makes them. The second part passes a MemoryDisk as
 * the last argument and makes single calls fail, which real folders can't easily do on demand.
 * Refusals are compared by their full sentence, platform errors by their number.
 */
#include "core/store/Files.h"
#include "core/store/Kind.h"
#include "core/support/Failure.h"
#include "core/tests/LibraryTestSupport.h"
#include "core/tests/MemoryDisk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

using namespace quillbay;
using namespace quillbay::testing;

namespace {

// The record the tree digest feeds for one file, built by hand.
std::string record(const std::string& path, bool executable, const fs::path& file) {
    return "[\"" + path + "\"," + (executable ? "true" : "false") + ",\"" + sha256sum(file) + "\"]";
}

}  // namespace

TEST(Files, FileTypeDoesNotFollowLinks) {
    TempFolder tmp;
    writeText(tmp / "file", "x");
    fs::create_directory(tmp / "folder");
    fs::create_symlink(tmp / "folder", tmp / "link");
    EXPECT_EQ(fileType(tmp / "file"), FileType::regular);
    EXPECT_EQ(fileType(tmp / "folder"), FileType::folder);
    // The link points to a folder that exists, yet the answer is the link itself.
    EXPECT_EQ(fileType(tmp / "link"), FileType::link);
    EXPECT_EQ(fileType(tmp / "absent"), std::nullopt);
}

TEST(Files, DirectoryMakesPrivateFoldersAndRefusesLinks) {
    TempFolder tmp;
    ::umask(022);
    // Under a umask of 022 a folder made with default rights would get 0755. Finding 0700 on both
    // shows that the mode is chosen for each folder made, the one in between as well.
    directory(tmp / "a" / "b");
    EXPECT_EQ(mode(tmp / "a"), 0700u);
    EXPECT_EQ(mode(tmp / "a" / "b"), 0700u);
    fs::create_symlink(tmp / "a", tmp / "link");
    // The link leads to a proper folder and is refused all the same.
    EXPECT_EQ(failureOf([&] { directory(tmp / "link"); }), "Pasta inválida ou link em " + (tmp / "link").string());
    writeText(tmp / "file", "");
    EXPECT_EQ(failureOf([&] { directory(tmp / "file"); }), "Pasta inválida ou link em " + (tmp / "file").string());
}

TEST(Files, ReadFileRefusesLinksAndReportsAbsence) {
    TempFolder tmp;
    writeText(tmp / "file", "content");
    fs::create_symlink(tmp / "file", tmp / "link");
    EXPECT_EQ(readFile(tmp / "file"), "content");
    // Absence is an answer and not a failure, so callers can tell it from a refusal.
    EXPECT_EQ(readFile(tmp / "absent"), std::nullopt);
    EXPECT_EQ(failureOf([&] { readFile(tmp / "link"); }), "Arquivo inválido ou link em " + (tmp / "link").string());
}

// A FIFO with no writer, where a regular file was seen a moment before: opening it must neither wait for a
// writer nor read it. Run in a child with an alarm, so a regression fails instead of hanging the suite.
TEST(Files, ReadsRefuseAFifoWithoutWaitingForAWriter) {
    TempFolder tmp;
    ASSERT_EQ(::mkfifo((tmp / "pipe").c_str(), 0600), 0);
    const std::string refused = "Arquivo inválido ou link em " + (tmp / "pipe").string();
    pid_t child = ::fork();
    // The child must leave through _exit: returning would run the remaining tests and the parent's
    // destructors a second time.
    if (child == 0) {
        ::alarm(10);
        bool read = failureOf([&] { readFile(tmp / "pipe"); }) == refused;
        bool digested = failureOf([&] { fileDigest(tmp / "pipe"); }) == refused;
        ::_exit(read && digested ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // If the alarm strikes, the child is ended by a signal and WIFEXITED is false, so a read that
    // waits shows up as a failure here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(Files, WriteFileReplacesAtomicallyWithPrivateMode) {
    TempFolder tmp;
    fs::path target = tmp / "new" / "item.md";
    writeFile("one", target);
    writeText(tmp / "other", "");
    ::chmod(target.c_str(), 0644);
    // The target was opened to 0644 just before. It ends at 0600, so the new file's mode does not
    // come from the one it replaces.
    writeFile("two", target);
    EXPECT_EQ(readText(target), "two");
    EXPECT_EQ(mode(target), 0600u);
    EXPECT_EQ(mode(tmp / "new"), 0700u);
    EXPECT_THAT(listFolder(tmp / "new"), ::testing::ElementsAre("item.md"));
}

TEST(Files, FailedRenameLeavesTheOldTargetAndNoTemporaryFile) {
    TempFolder tmp;
    // A non-empty folder cannot be replaced by a file.
    writeText(tmp / "target" / "keep", "old");
    // The sentence names the target, as the temporary file was written and the last step failed.
    // When the temporary file can't be made, the next test expects the folder to be named.
    EXPECT_EQ(failureOf([&] { writeFile("new", tmp / "target"); }), "Falha ao salvar " + (tmp / "target").string());
    EXPECT_EQ(readText(tmp / "target" / "keep"), "old");
    EXPECT_THAT(listFolder(tmp.path()), ::testing::ElementsAre("target"));
}

TEST(Files, UncreatableTemporaryFileFailsWithTheFolder) {
    TempFolder tmp;
    fs::create_directory(tmp / "folder");
    std::string message;
    // The message is kept and compared afterwards, so that the assertion and the listing run
    // outside the helper, when descriptors can be had again.
    withoutFreeDescriptors([&] { message = failureOf([&] { writeFile("x", tmp / "folder" / "f"); }); });
    EXPECT_EQ(message, "Não foi possível escrever em " + (tmp / "folder").string());
    EXPECT_TRUE(listFolder(tmp / "folder").empty());
}

TEST(Files, DigestIsLowerCaseSha256) {
    TempFolder tmp;
    EXPECT_EQ(digest(""), sha256sumOf("", tmp / "empty"));
    EXPECT_EQ(digest("ação\n"), sha256sumOf("ação\n", tmp / "text"));
    std::string big(3 << 20, 'q');
    writeText(tmp / "big", big);
    EXPECT_EQ(fileDigest(tmp / "big"), sha256sum(tmp / "big"));
}

// The digest is the SHA-256 of the records joined without a separator, ordered by path: "." comes
// before "B", and capitals before small letters. The empty folders add no record. "a" is the one
// file marked executable.
TEST(Files, TreeDigestFeedsOneRecordPerFileInUtf16Order) {
    TempFolder tmp;
    fs::path tree = tmp / "tree";
    writeText(tree / "a", "small a");
    writeText(tree / "B", "capital B");
    writeText(tree / "x" / "y", "inner");
    writeText(tree / ".gitignore", "*.o\n");
    ::chmod((tree / "a").c_str(), 0700);
    fs::create_directories(tree / "empty" / "deeper");

    std::string records = record(".gitignore", false, tree / ".gitignore") + record("B", false, tree / "B") +
                          record("a", true, tree / "a") + record("x/y", false, tree / "x" / "y");
    EXPECT_EQ(treeDigest(tree), sha256sumOf(records, tmp / "records"));
}

TEST(Files, TreeDigestTracksModeAndNamesButNotEmptyFolders) {
    TempFolder tmp;
    fs::path tree = tmp / "tree";
    fs::create_directories(tree / "only" / "folders");
    // A tree of folders alone feeds nothing, so its digest is that of the empty text.
    EXPECT_EQ(treeDigest(tree), sha256sumOf("", tmp / "nothing"));

    writeText(tree / "dir" / "run.sh", "echo");
    std::string base = treeDigest(tree);
    fs::create_directory(tree / "dir" / "empty");
    EXPECT_EQ(treeDigest(tree), base);
    ::chmod((tree / "dir" / "run.sh").c_str(), 0700);
    std::string executable = treeDigest(tree);
    EXPECT_NE(executable, base);
    // Renaming the folder leaves bytes and mode as they are, so the path alone must change the
    // digest.
    fs::rename(tree / "dir", tree / "renamed");
    EXPECT_NE(treeDigest(tree), executable);
}

TEST(Files, TreeDigestRefusesSensitiveEntriesAtAnyDepth) {
    for (std::string name : {".git", ".DS_Store", "node_modules", ".env", ".ENV.local", "server.PEM", "id.key", ".ssh",
                             ".gitmodules", ".gitattributes"}) {
        TempFolder tmp;
        writeText(tmp / "tree" / "SKILL.md", "x");
        writeText(tmp / "tree" / "deep" / "er" / name, "secret");
        EXPECT_EQ(failureOf([&] { treeDigest(tmp / "tree"); }),
                  "Remova o arquivo sensível ou local antes de importar: " + name);
    }
    TempFolder tmp;
    fs::create_directories(tmp / "tree" / ".git");  // a refused folder, even empty
    EXPECT_EQ(failureOf([&] { treeDigest(tmp / "tree"); }),
              "Remova o arquivo sensível ou local antes de importar: .git");
}

TEST(Files, TreeDigestRefusesLinksOddNamesAndNonFolders) {
    TempFolder tmp;
    fs::path tree = tmp / "tree";
    fs::create_directories(tree / "real");
    fs::create_directory_symlink(tree / "real", tree / "link");
    EXPECT_EQ(failureOf([&] { treeDigest(tree); }), "Arquivo inválido ou link em " + (tree / "link").string());
    // Each refused entry is removed before the next is tried, or the first one would go on causing
    // the failure.
    fs::remove(tree / "link");

    // The byte FF never occurs in UTF-8, so this name can't be written into a record as text.
    fs::path odd = tree / std::string("bad\xFF");
    writeText(odd, "x");
    EXPECT_EQ(failureOf([&] { treeDigest(tree); }), "Arquivo inválido ou link em " + odd.string());
    fs::remove(odd);

    writeText(tmp / "file", "x");
    EXPECT_EQ(failureOf([&] { treeDigest(tmp / "file"); }), "Pasta inválida em " + (tmp / "file").string());
}

TEST(Files, MoveItemNeverReplaces) {
    TempFolder tmp;
    writeText(tmp / "a", "a");
    writeText(tmp / "b", "b");
    // A plain rename would replace "b" silently. The refusal comes as a system_error and not as a
    // Failure.
    EXPECT_THROW(moveItem(tmp / "a", tmp / "b"), std::system_error);
    EXPECT_EQ(readText(tmp / "b"), "b");
    fs::create_directory(tmp / "empty");
    EXPECT_THROW(moveItem(tmp / "a", tmp / "empty"), std::system_error);
    // Works because both refused moves left the source where it was.
    moveItem(tmp / "a", tmp / "c");
    EXPECT_EQ(readText(tmp / "c"), "a");
}

TEST(Names, FollowTheRulesOfEachKind) {
    // One row holds the answer for each kind, since the rules differ: an underscore is allowed for
    // memories and servers but not for skills, and some reserved names are refused for one kind
    // alone.
    struct Case {
        std::string name;
        bool memory, skill, server;
    };
    // 64 characters is the longest name accepted; the row with one more is refused for all three
    // kinds.
    std::string max(64, 'a');
    for (const Case& c : std::vector<Case>{
             {"notes", true, true, true},
             {"a-b_c", true, false, true},
             {"a--b", false, false, false},
             {"a-_b", false, false, false},
             {"-a", false, false, false},
             {"a_", false, false, false},
             {"Abc", false, false, false},
             {"ação", false, false, false},
             {max, true, true, true},
             {max + "a", false, false, false},
             {"constructor", false, false, false},
             {"quillbay", true, true, false},
             {"synced", true, false, true},
             {"anthropic-skills", true, false, true},
             {"notes\n", false, false, false},
             {"", false, false, false},
         }) {
        // The sentence is checked on each refusal, so a bad character, an excess length and a
        // reserved name must all be reported alike.
        auto passes = [&](Kind kind) {
            try {
                validateName(c.name, kind);
                return true;
            } catch (const Failure& failure) {
                EXPECT_STREQ(failure.what(),
                             "Use até 64 letras minúsculas, números e hífens. Verifique nomes reservados.");
                return false;
            }
        };
        EXPECT_EQ(passes(Kind::memories), c.memory) << c.name;
        EXPECT_EQ(passes(Kind::skills), c.skill) << c.name;
        EXPECT_EQ(passes(Kind::mcps), c.server) << c.name;
    }
}

namespace {

using Call = MemoryDisk::Call;

struct WriteFault {
    Call call;
    int error;
    std::string sentence;  // "" when the write succeeds
};

}  // namespace

// Every step of an atomic write failing: the old file stays, no temporary file is left, and the sentence says
// which side failed. A folder that cannot be put on disk after the rename does not fail the write.
TEST(FilesOnAFailingDisk, AWriteThatFailsAtAnyStepLeavesTheOldFileAndNoTemporaryOne) {
    const fs::path folder = "/home/u/library/memories", target = folder / "notes.md";
    // The sentence follows the step that failed and not the error: four different errors while
    // writing the new file name the folder, and a failed replacement names the target.
    const WriteFault faults[] = {
        {Call::writeNew, EACCES, "Não foi possível escrever em " + folder.string()},
        {Call::writeNew, EMFILE, "Não foi possível escrever em " + folder.string()},
        {Call::writeNew, ENOSPC, "Não foi possível escrever em " + folder.string()},
        {Call::writeNew, EIO, "Não foi possível escrever em " + folder.string()},
        {Call::replace, EIO, "Falha ao salvar " + target.string()},
        {Call::replace, EROFS, "Falha ao salvar " + target.string()},
        {Call::syncFolder, EIO, ""},
    };
    for (const WriteFault& fault : faults) {
        // A new disk for each fault, so that neither an armed fault nor a changed file reaches the
        // next one.
        MemoryDisk disk;
        disk.file(target, "old");
        disk.fail(fault.call, fault.error);
        std::string label = std::to_string(static_cast<int>(fault.call)) + " " + std::strerror(fault.error);
        EXPECT_EQ(failureOf([&] { writeFile("new", target, disk); }), fault.sentence) << label;
        // When syncing the folder fails, the new file has already taken the old one's place, so
        // "new" is what must be found.
        EXPECT_EQ(disk.bytes(target), fault.sentence.empty() ? "new" : "old") << label;
        EXPECT_THAT(disk.names(folder), ::testing::ElementsAre("notes.md")) << label;
    }
}

TEST(FilesOnAFailingDisk, WriteMakesMissingFoldersPrivateAndStopsAtOneThatCannotBeMade) {
    MemoryDisk disk;
    // Just /home exists; the write has to make a and b on its way to the file.
    disk.folder("/home");
    writeFile("x", "/home/a/b/f", disk);
    FileStatus status;
    ASSERT_EQ(disk.status("/home/a", status), 0);
    EXPECT_EQ(status.mode, 0700u);
    EXPECT_EQ(disk.bytes("/home/a/b/f"), "x");

    // The fault is tied to this one path. The platform's own error comes out and not a sentence,
    // and the folder that could not be made is not there afterwards.
    disk.fail(Call::makeFolder, EACCES, fs::path("/home/c"));
    EXPECT_EQ(errorOf([&] { writeFile("x", "/home/c/d/f", disk); }), EACCES);
    EXPECT_FALSE(disk.exists("/home/c"));
}

// What the platform reports passes up as its own error, naming the path; absence and refusals keep their
// own answers.
TEST(FilesOnAFailingDisk, ReadErrorsPassUpAsThePlatformsError) {
    MemoryDisk disk;
    disk.file("/t/file", "content");
    disk.file("/t/tree/SKILL.md", "x");
    disk.link("/t/link");
    // Pairs each function with the disk call that it depends on; treeDigest has two rows, as it
    // can fail while listing and while reading.
    struct Case {
        std::string label;
        Call call;
        std::function<void()> action;
    };
    const Case cases[] = {
        {"fileType", Call::status, [&] { fileType("/t/file", disk); }},
        {"readFile", Call::read, [&] { readFile("/t/file", disk); }},
        {"fileDigest", Call::stream, [&] { fileDigest("/t/file", disk); }},
        {"listFolder", Call::list, [&] { listFolder("/t", disk); }},
        {"treeDigest lists", Call::list, [&] { treeDigest("/t/tree", disk); }},
        {"treeDigest reads", Call::stream, [&] { treeDigest("/t/tree", disk); }},
        {"moveItem", Call::move, [&] { moveItem("/t/file", "/t/moved", disk); }},
    };
    for (const Case& c : cases) {
        disk.fail(c.call, EIO);
        EXPECT_EQ(errorOf(c.action), EIO) << c.label;
        // Without this the fault would stay armed and could strike in the next row, in a call that
        // is not the one under test.
        disk.heal();
    }
    EXPECT_EQ(readFile("/t/file", disk), "content");
    EXPECT_EQ(readFile("/t/absent", disk), std::nullopt);
    EXPECT_EQ(failureOf([&] { readFile("/t/link", disk); }), "Arquivo inválido ou link em /t/link");
    // A folder is refused with the same sentence as a link.
    EXPECT_EQ(failureOf([&] { readFile("/t/tree", disk); }), "Arquivo inválido ou link em /t/tree");
    EXPECT_EQ(disk.bytes("/t/file"), "content");
    // The failed move must have left no trace at its destination, just as the line above shows the
    // source untouched.
    EXPECT_FALSE(disk.exists("/t/moved"));
}

// The digest is Files' own: the same tree gives the same digest on either disk, and a file that vanishes
// between the listing and its status is passed over.
TEST(FilesOnAFailingDisk, TreeDigestIsTheSameOnEitherDiskAndPassesOverAVanishedFile) {
    TempFolder tmp;
    MemoryDisk disk;
    const fs::path real = tmp / "tree", memory = "/tree";
    // The first entry is spelled out as a tuple, which gives the bare braces after it their type.
    for (auto [name, bytes, mode] :
         {std::tuple{"SKILL.md", "skill", 0600u}, {"run.sh", "echo", 0700u}, {"x/y", "inner", 0600u}}) {
        writeText(real / name, bytes);
        ::chmod((real / name).c_str(), mode);
        disk.file(memory / name, bytes, mode);
    }
    disk.folder(memory / "empty");
    // The roots differ, and the empty folder exists on one side alone. Equal digests show that
    // neither the root's path nor an empty folder counts.
    EXPECT_EQ(treeDigest(memory, disk), treeDigest(real));

    std::string whole = treeDigest(memory, disk);
    fs::remove(real / "run.sh");
    // The listing still names run.sh, but asking for its status says that it is gone. The digest
    // must then be that of the real tree, where the file was deleted.
    disk.fail(Call::status, ENOENT, memory / "run.sh");
    EXPECT_EQ(treeDigest(memory, disk), treeDigest(real));
    // Shows that the file counted before, so the match above does not come from its being ignored
    // throughout.
    EXPECT_NE(treeDigest(memory, disk), whole);
}

TEST(FilesOnAFailingDisk, ALeftoverThatCannotBeRemovedIsPassedOver) {
    MemoryDisk disk;
    disk.file("/h/.quillbay-0C4B5E7A-1D2F-4A3B-8C9D-0E1F2A3B4C5D", "");
    disk.file("/h/.quillbay-1C4B5E7A-1D2F-4A3B-8C9D-0E1F2A3B4C5D", "");
    disk.file("/h/keep.md", "");
    // The fault hits one of the two leftovers. The other must still be removed, and keep.md stays
    // because its name is not a temporary one.
    disk.fail(Call::removeTree, EBUSY, fs::path("/h/.quillbay-0C4B5E7A-1D2F-4A3B-8C9D-0E1F2A3B4C5D"));
    removeLeftovers("/h", isTemporaryName, disk);
    EXPECT_THAT(disk.names("/h"), ::testing::ElementsAre(".quillbay-0C4B5E7A-1D2F-4A3B-8C9D-0E1F2A3B4C5D", "keep.md"));
    disk.fail(Call::list, EACCES, fs::path("/h"));
    removeLeftovers("/h", isTemporaryName, disk);  // nothing to list is nothing to tidy
}
