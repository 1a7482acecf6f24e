#pragma once

#include "app/support/FilePicker.h"

#include <QPointer>
#include <QWidget>

namespace quillbay::app {

// The real open panel: Qt's own QFileDialog, never the desktop portal's (which cannot show the accept
// label and the message), with links left unresolved.
class DialogFilePicker : public FilePicker {
public:
  // The dialog is modal over `window`, which may be set later.
  explicit DialogFilePicker(QWidget* window = nullptr) : window_(window) {}
  void setWindow(QWidget* window) { window_ = window; }

  std::optional<QString> choose(const FilePickerRequest& request) override;

private:
  QPointer<QWidget> window_;
};

}  // namespace quillbay::app
