#pragma once

// A fake user home holding both agents' own files, a library home beside it, a stand-in
// QuillbayMCP, an outside gateway tool and a shipped one whose preparation exits as told. The page's
// work runs when a test runs the manual runner.
#include "app/screens/agents/AgentPageState.h"
#include "app/support/Settings.h"
#include "app/testsupport/ScreenTesting.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace quillbay::app {

namespace fs = std::filesystem;

class AgentFixture : public ::testing::Test {
protected:
  AgentFixture() : library(root() / "home", root() / "user") {}

  void SetUp() override {
    ::unsetenv("CLAUDE_CONFIG_DIR");
    ::unsetenv("CODEX_HOME");
    // Forgets tools remembered by an earlier test, which would otherwise be offered in place of
    // the shipped one.
    for (quillbay::Agent agent : quillbay::allAgents)
      settings.remove(QString::fromStdString(quillbay::gatewaySettingKey(agent)));
    library.initialize();
    write(user() / ".claude.json", "{\n  \"theme\": \"dark\",\n  \"mcpServers\": {}\n}\n");
    write(user() / ".claude/CLAUDE.md", "# My notes\n\nBe brief.\n");
    write(user() / ".codex/config.toml", "# mine\nmodel = \"o3\"\n");
    write(user() / ".codex/AGENTS.md", "Use tabs.\n");
    write(user() / ".claude/settings.json", "{\"keep\": true}\n");  // never in a plan
    script(helper, "exit 0");
    script(tool, "echo gateway");
    // The script reads its exit status from a file when it runs, so preparation() can change the
    // outcome in the middle of a test.
    script(shippedTool, "exit $(cat " + (root() / "prepare-exit").string() + ")");
    preparation(0);
    write(root() / "Gateway/version.txt", "1.4.0\n");
    write(root() / "Gateway/node.txt", "v22.11.0\n");
    gateway.shipped = quillbay::ManagedGateway{shippedTool.string(), "1.4.0", "v22.11.0"};
  }

  fs::path root() const { return fs::path(folder.path().toStdString()); }
  fs::path user() const { return library.user(); }
  fs::path home() const { return library.home(); }

  AgentSetup setup(fs::path executable = "/usr/bin/Quillbay") const {
    return AgentSetup{helper, std::move(executable), false, {}};
  }
  AgentServices services() { return AgentServices{settings, tasks, gateway, picker}; }

  void preparation(int exitStatus) { write(root() / "prepare-exit", std::to_string(exitStatus) + "\n"); }

  void server(const std::string& name, const std::string& definition) {
    library.save(quillbay::Kind::mcps, name, "", definition, std::nullopt);
  }
  void skill(const std::string& name) {
    library.save(quillbay::Kind::skills, name, "",
                 "---\nname: " + name + "\ndescription: Does " + name + ".\n---\n# " + name + "\n", std::nullopt);
  }

  static void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // A file that cannot be opened reads as an empty string.
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  static void script(const fs::path& path, const std::string& body) {
    write(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all);
  }

  // Every file under the user's home with its bytes.
  std::map<std::string, std::string> userFiles() const {
    // Covers the user's home only; the library's home lies beside it, so its files do not enter
    // the comparison.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(user()))
      if (entry.is_regular_file()) files[entry.path().string()] = read(entry.path());
    return files;
  }

  // Runs every task the page started, and those their results start, on this thread.
  bool settle(AgentPageState& state) {
    tasks.runAll();
    return !state.busy();
  }

  QTemporaryDir folder;
  quillbay::Library library;
  Settings settings;
  ManualTaskRunner tasks;
  StubGatewayTool gateway;
  FakePicker picker;
  fs::path helper = root() / "app/QuillbayMCP";
  fs::path tool = root() / "tools/quillbay";
  fs::path shippedTool = root() / "Gateway/quillbay";
};

}  // namespace quillbay::app
