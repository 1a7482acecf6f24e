#pragma once

// A library in a private temporary folder and a local bare repository to synchronise it with.
#include "core/library/Library.h"
#include "core/support/Process.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>

namespace quillbay::app {

class SyncWorld {
public:
  SyncWorld() : library(root() / "home", root() / "user") { std::filesystem::create_directories(root() / "user"); }

  std::filesystem::path root() const { return std::filesystem::path(folder.path().toStdString()); }

  // An empty bare repository whose default branch is main.
  std::string bareRemote(const std::string& name = "remote.git") const {
    std::filesystem::path remote = root() / name;
    quillbay::Process git;
    git.program = "/usr/bin/git";
    git.arguments = {"init", "-q", "--bare", "-b", "main", remote.string()};
    git.environment = quillbay::currentEnvironment();
    git.run();
    return remote.string();
  }

  void memory(const std::string& name, const std::string& text) {
    library.save(quillbay::Kind::memories, name, name, text, std::nullopt);
  }

  QTemporaryDir folder;
  quillbay::Library library;
};

}  // namespace quillbay::app
