/*
 * Gives each test a LibraryViewState over a Library on disk, with the clock, tasks, picker, file
 * manager and gateway under the test's control. SetUp() points the environment into a temporary
 * folder before it creates the library and settings. A test then saves items or records a remote,
 * calls make() or shown(), and moves the fakes by hand. The state is destroyed before the things
 * it was given.
 */
#pragma once

// A window state on a real library in a private temporary home, with every outside service faked.
#include "app/testsupport/Fakes.h"

#include "app/support/Settings.h"
#include "app/window/LibraryViewState.h"
#include "core/library/Library.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace quillbay::app {

class WindowFixture : public ::testing::Test {
protected:
  QTemporaryDir temp;
  std::filesystem::path user;
  std::filesystem::path home;
  // Only a placeholder until SetUp() assigns the real one, so a derived fixture's member
  // initialisers must not use it.
  quillbay::Library library{std::filesystem::path("/nonexistent"), "/nonexistent"};
  std::unique_ptr<Settings> settings;
  FakeClock clock;
  ManualTaskRunner tasks;
  FakePicker picker;
  RecordingFileManager files;
  FakeGatewayTool gateway;
  // Declared last and so destroyed first, ahead of the settings and fakes handed to it.
  std::unique_ptr<LibraryViewState> state;

  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test runs on an empty path.
    ASSERT_TRUE(temp.isValid());
    user = temp.path().toStdString() + "/user";
    home = user / ".quillbay";
    std::filesystem::create_directories(user);
    // Settings and Git read nothing of the real user's.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((user / ".config").string()));
    qputenv("HOME", QByteArray::fromStdString(user.string()));
    library = quillbay::Library(home, user);
    // Created after the environment is set, since that decides where the settings are kept.
    settings = std::make_unique<Settings>();
  }

  // Runs before the members of a derived fixture are destroyed, so slots that touch them can no
  // longer be called.
  void TearDown() override { state.reset(); }

  LibraryViewState& make(quillbay::Kind kind = quillbay::Kind::memories) {
    // The new state is built before the old one is destroyed, and references to the old one then
    // dangle. Call state.reset() first where the two must not overlap.
    state = std::make_unique<LibraryViewState>(
        library, kind, LibraryViewState::Services{*settings, clock, tasks, picker, files, gateway});
    return *state;
  }

  // Shows the window and lets the first reload end.
  LibraryViewState& shown(quillbay::Kind kind = quillbay::Kind::memories) {
    make(kind).shown();
    tasks.runAll();
    return *state;
  }

  // Saves an item through the core and dates its file `age` seconds back, so the listing order is known.
  quillbay::Item save(quillbay::Kind kind, const std::string& name, const std::string& title, const std::string& body,
                      int age) {
    quillbay::Item item = library.save(kind, name, title, body, std::nullopt);
    std::filesystem::path file = library.file(item);
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(age));
    // A skill sits in a folder of its own, which gets the same date as the file.
    if (kind == quillbay::Kind::skills)
      std::filesystem::last_write_time(file.parent_path(),
                                       std::filesystem::file_time_type::clock::now() - std::chrono::seconds(age));
    // Loaded again because the first item was made before the dates changed. The result is
    // dereferenced unchecked, so the item must exist.
    return library.locked([&](const quillbay::LockedLibrary& held) { return *held.load(kind, name); });
  }

  quillbay::Item memory(const std::string& name, const std::string& title, int age) {
    return save(quillbay::Kind::memories, name, title, "Texto de " + title + ".", age);
  }

  quillbay::Item skill(const std::string& name, int age) {
    return save(quillbay::Kind::skills, name, name,
                "---\nname: " + name + "\ndescription: Faz " + name + ".\n---\n\nCorpo.\n", age);
  }

  quillbay::Item server(const std::string& name, int age) {
    return save(quillbay::Kind::mcps, name, name, "{\"type\": \"http\", \"url\": \"https://mcp.example.com/mcp\"}",
                age);
  }

  static void write(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // A bare repository recorded as the library's remote by one manual synchronisation.
  void recordRemote() {
    const QString remote = QString::fromStdString((user / "remote.git").string());
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(QProcess::execute("/usr/bin/git", {"init", "-q", "--bare", "-b", "main", remote}), 0);
    // This also brings the remote up to date, so a later check has work only if something is saved
    // afterwards.
    library.sync(remote.toStdString());
    ASSERT_EQ(library.remote(), remote.toStdString());
  }

  static std::vector<std::string> visibleIds(const ItemListState& list) {
    std::vector<std::string> ids;
    for (const quillbay::Item* item : list.visible()) ids.push_back(item->id());
    return ids;
  }
  // Needs a state, so call make() or shown() first.
  std::vector<std::string> visibleIds() const { return visibleIds(state->itemList()); }

  static std::vector<std::string> itemIds(const ItemListState& list) {
    std::vector<std::string> ids;
    for (const quillbay::Item& item : list.items()) ids.push_back(item.id());
    return ids;
  }
  std::vector<std::string> itemIds() const { return itemIds(state->itemList()); }
};

}  // namespace quillbay::app
