#pragma once

// Public GitHub repositories served from bare repositories in a private folder: the clone program is a
// stand-in that rewrites GitHub's address to them, so nothing reaches the network. A gate file can
// hold every clone back until it is opened. Shared by the import sheet's tests and its pictures.
#include "core/library/Library.h"
#include "core/store/GitSettings.h"
#include "core/support/Process.h"

#include "core/tests/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillbay::app {

class ImportWorld {
public:
  using Path = std::filesystem::path;

  ImportWorld() {
    for (const char* folder : {"tmp", "git-home", "github", "home", "user"})
      std::filesystem::create_directories(temp / folder);
    environment = quillbay::currentEnvironment();
    for (auto it = environment.begin(); it != environment.end();)
      it = it->first.starts_with("GIT_") ? environment.erase(it) : std::next(it);
    quillbay::setVariable(environment, "HOME", (temp / "git-home").string());
    quillbay::setVariable(environment, "XDG_CONFIG_HOME", (temp / "git-home").string());
    quillbay::setVariable(environment, "GIT_CONFIG_NOSYSTEM", "1");
    using quillbay::testing::quoted;
    git.program =
        script("git", "touch " + quoted((temp / "started").string()) + "\n" + "while [ -e " +
                          quoted((temp / "gate").string()) + " ]; do sleep 0.02; done\n" +
                          "export GIT_ALLOW_PROTOCOL=file\n"
                          "exec /usr/bin/git -c " +
                          quoted("url.file://" + (temp / "github").string() + "/.insteadOf=https://github.com/") +
                          " \"$@\"\n");
    library.initialize();
  }

  // Clones wait while the gate is closed.
  void closeGate() const { quillbay::testing::writeText(temp / "gate", ""); }
  void openGate() const { std::filesystem::remove(temp / "gate"); }
  bool cloneStarted() const { return std::filesystem::exists(temp / "started"); }

  Path script(const std::string& name, const std::string& body) const {
    Path path = temp / name;
    quillbay::testing::writeText(path, "#!/bin/sh\n" + body);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }

  void gitIn(const Path& folder, const std::vector<std::string>& words) const {
    quillbay::Process process;
    process.program = "/usr/bin/git";
    process.arguments = {"-c", "user.name=Autor", "-c", "user.email=autor@localhost"};
    process.arguments.insert(process.arguments.end(), words.begin(), words.end());
    process.environment = environment;
    process.workingDirectory = folder;
    quillbay::ProcessResult result = process.run();
    if (!result.succeeded()) throw std::runtime_error("git failed: " + result.errorOutput);
  }

  // Publishes `owner/name` with one commit holding what `shape` writes.
  void publish(const std::string& repository, const std::function<void(const Path&)>& shape) const {
    Path bare = temp / "github" / (repository + ".git");
    std::filesystem::create_directories(bare);
    gitIn(bare, {"init", "-q", "--bare", "-b", "main"});
    Path work = temp / "work" / repository;
    std::filesystem::create_directories(work);
    gitIn(work, {"init", "-q", "-b", "main"});
    shape(work);
    gitIn(work, {"add", "-A"});
    gitIn(work, {"commit", "-q", "-m", "primeiro"});
    gitIn(work, {"push", "-q", "--", bare.string(), "HEAD:refs/heads/main"});
  }

  // Publishes a repository of skills, one folder per name (names may repeat), each with a helper file.
  void publishSkills(const std::string& repository, const std::vector<std::string>& names) const {
    publish(repository, [&](const Path& work) {
      int n = 0;
      for (const std::string& name : names) {
        Path folder = work / "skills" / (name + "-" + std::to_string(n++));
        quillbay::testing::writeText(folder / "SKILL.md", skillText(name));
        quillbay::testing::writeText(folder / "scripts" / "run.sh", "echo " + name + "\n");
      }
    });
  }

  static std::string skillText(const std::string& name) {
    return "---\nname: " + name + "\ndescription: A skill " + name + ".\n---\n\nCorpo.\n";
  }

  // The names of the library's items of a kind, sorted.
  std::vector<std::string> stored(quillbay::Kind kind) const {
    std::vector<std::string> names;
    for (const quillbay::Item& item : library.items(std::vector<quillbay::Kind>{kind})) names.push_back(item.name);
    std::sort(names.begin(), names.end());
    return names;
  }

  // What the imports left in the temporary folder.
  std::vector<std::string> leftovers() const { return quillbay::listFolder(temp / "tmp"); }

  quillbay::testing::TempFolder temp;
  quillbay::testing::ScopedEnv temporaryFolder{"TMPDIR", (temp / "tmp").string()};
  quillbay::Environment environment;
  quillbay::GitSettings git;
  quillbay::Library library{temp / "home", temp / "user"};
};

}  // namespace quillbay::app
