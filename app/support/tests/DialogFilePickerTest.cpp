/*
 * Checks the picker against a real QFileDialog, answered from inside its own modal loop because
 * choose() does not return until the dialog ends. A timer started beforehand fires in that nested
 * loop, finds the visible dialog and hands it to the test's lambda. The fixture provides a
 * temporary folder with files that can be chosen.
 */
#include "app/support/DialogFilePicker.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace quillbay::app {

namespace {

// Answers the dialog `choose` shows, once it is up, with `answer`.
std::optional<QString> chooseAnswering(DialogFilePicker& picker, const FilePickerRequest& request,
                                       std::function<void(QFileDialog&)> answer) {
  // The captures by reference hold because the timer is local and choose() returns before this
  // function does.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(widget);
      // A dialog not shown yet is left for the next tick, 10 ms later.
      if (!dialog || !dialog->isVisible()) continue;
      // Stopped before answering, so a later tick cannot answer the same dialog twice.
      poll.stop();
      // The answer has to accept or reject the dialog, or exec() keeps running and the test hangs.
      answer(*dialog);
      return;
    }
  });
  poll.start(10);
  return picker.choose(request);
}

struct DialogFilePickerTest : ::testing::Test {
  QTemporaryDir folder;
  QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
  void SetUp() override {
    for (const char* name : {"nota.md", "texto.txt", "servidor.json"}) {
      // Opening for writing creates an empty file, and the QFile closes it at the end of each
      // round. ExistingFile mode accepts only names that exist.
      QFile file(path(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
  }
};

TEST_F(DialogFilePickerTest, ShowsQtsOwnDialogWithTheLabelTheMessageAndEveryOfferedTypeAtOnce) {
  DialogFilePicker picker;
  FilePickerRequest request{false, "Importar", "Confira o conteúdo antes de salvar.", {"text/markdown", "text/plain"}};
  QStringList filters;
  bool ownDialog = false;
  bool linksKept = false;
  QString title, accept;
  // The dialog is destroyed when choose() returns, so its properties are copied into locals while
  // it is still up.
  std::optional<QString> chosen = chooseAnswering(picker, request, [&](QFileDialog& dialog) {
    ownDialog = dialog.testOption(QFileDialog::DontUseNativeDialog);
    linksKept = dialog.testOption(QFileDialog::DontResolveSymlinks);
    title = dialog.windowTitle();
    accept = dialog.labelText(QFileDialog::Accept);
    filters = dialog.nameFilters();
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    dialog.selectFile(path("nota.md"));
    // accept() is protected in QFileDialog but public in QDialog; being virtual, it still runs the
    // file dialog's own version.
    static_cast<QDialog&>(dialog).accept();
  });
  EXPECT_TRUE(ownDialog);
  EXPECT_TRUE(linksKept);
  EXPECT_EQ(title, "Confira o conteúdo antes de salvar.");
  EXPECT_EQ(accept, "Importar");
  // Two MIME types give one filter entry, which must hold the patterns of both.
  ASSERT_EQ(filters.size(), 1);
  EXPECT_TRUE(filters.front().contains("*.md"));
  EXPECT_TRUE(filters.front().contains("*.txt"));
  EXPECT_EQ(chosen, path("nota.md"));
}

TEST_F(DialogFilePickerTest, AFolderRequestOffersFoldersAndADismissalChoosesNothing) {
  DialogFilePicker picker;
  FilePickerRequest folders{true, "Importar", "Selecione a pasta.", {}};
  std::optional<QString> chosen = chooseAnswering(picker, folders, [&](QFileDialog& dialog) {
    EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
    dialog.selectFile(folder.path());
    static_cast<QDialog&>(dialog).accept();
  });
  EXPECT_EQ(chosen, folder.path());

  FilePickerRequest json{false, "Importar", "Confira.", {"application/json"}};
  // Rejecting ends exec() without Accepted, so choose() returns before it reads any selection.
  EXPECT_EQ(chooseAnswering(picker, json, [](QFileDialog& dialog) { dialog.reject(); }), std::nullopt);
}

}  // namespace

}  // namespace quillbay::app
