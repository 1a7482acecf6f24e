/*
 * Turns a request into a modal QFileDialog and returns the one path chosen, or nothing. choose()
 * blocks in exec(), whose nested event loop keeps serving timers and other events until the dialog
 * ends.
 */
#include "app/support/DialogFilePicker.h"

#include <QFileDialog>
#include <QMimeDatabase>

namespace quillbay::app {

namespace {

// One filter for every offered type, so all of them show at once, as the panel's type list does.
QString nameFilter(const QStringList& mimeTypes) {
  QMimeDatabase database;
  QStringList patterns;
  for (const QString& name : mimeTypes) {
    QMimeType type = database.mimeTypeForName(name);
    // Names the MIME database does not know are skipped; if none is known the result is empty and
    // choose() sets no filter.
    if (!type.isValid()) continue;
    for (const QString& pattern : type.globPatterns())
      if (!patterns.contains(pattern)) patterns << pattern;
  }
  // Patterns joined by spaces make a single filter: `*.md *.txt` shows both kinds together.
  return patterns.join(' ');
}

}  // namespace

std::optional<QString> DialogFilePicker::choose(const FilePickerRequest& request) {
  // window_ is a QPointer, so a window destroyed earlier reads as null and the dialog simply has
  // no parent.
  QFileDialog dialog(window_, request.message);
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontResolveSymlinks |
                    (request.folders ? QFileDialog::ShowDirsOnly : QFileDialog::Options()));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(request.folders ? QFileDialog::Directory : QFileDialog::ExistingFile);
  dialog.setLabelText(QFileDialog::Accept, request.prompt);
  if (!request.folders) {
    QString filter = nameFilter(request.mimeTypes);
    if (!filter.isEmpty()) dialog.setNameFilter(filter);
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.front();
}

}  // namespace quillbay::app
