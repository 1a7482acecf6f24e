#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quillbay::app {

// What the open panel asks for: one file or one folder.
struct FilePickerRequest {
  bool folders = false;   // folders only; otherwise files only
  QString prompt;         // the accept button's label
  QString message;        // shown as the dialog's title
  QStringList mimeTypes;  // the files offered, by MIME type; ignored for folders

  bool operator==(const FilePickerRequest&) const = default;
};

// The open panel, behind one interface so tests answer it.
class FilePicker {
public:
  virtual ~FilePicker() = default;
  // Shows the panel modally; the chosen path, or none when it was dismissed.
  virtual std::optional<QString> choose(const FilePickerRequest& request) = 0;
};

}  // namespace quillbay::app
