#pragma once

#include <filesystem>

namespace quillbay::app {

// The desktop's file manager, behind one interface so tests record what it was asked.
class FileManager {
public:
  virtual ~FileManager() = default;
  // Shows the file's folder with that one file selected.
  virtual void reveal(const std::filesystem::path& file) = 0;
  // Opens a folder.
  virtual void openFolder(const std::filesystem::path& folder) = 0;
};

}  // namespace quillbay::app
