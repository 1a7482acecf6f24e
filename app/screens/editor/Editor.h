#pragma once

#include "app/screens/editor/EditorState.h"

#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QShortcut;
class QTextEdit;

namespace quillbay::app {

namespace kit {
class Notice;
}  // namespace kit
class TaskRunner;

// The sheet that creates or edits one memory, skill or server, over its EditorState, which saves; the
// store alone validates. A refusal stays inside the sheet with the store's sentence; a success calls
// didSave once and closes. Esc, "Cancelar" and the title bar's close button all take the cancel
// path, which asks before losing changes; none of them acts while a save runs.
class Editor : public QDialog {
  Q_OBJECT
public:
  Editor(quillbay::Library library, quillbay::Draft original, TaskRunner& runner, QWidget* parent = nullptr);

  const EditorState& state() const { return state_; }
  void save();
  void cancel();

  // Parts, for pictures and tests.
  QLineEdit* titleField() const { return titleField_; }
  QLineEdit* nameField() const { return nameField_; }
  QTextEdit* bodyEditor() const { return bodyEditor_; }
  // The body as the draft holds it.
  QString bodyText() const;
  QPushButton* templateMenu() const { return templateMenu_; }
  QLabel* guidance() const { return guidance_; }
  kit::Notice* notice() const { return notice_; }
  QMessageBox* discardQuestion() const { return discardQuestion_; }
  QPushButton* saveButton() const { return saveButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }

signals:
  void didSave(const quillbay::Item& item);

public slots:
  void reject() override;

protected:
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  QWidget* makeMetadata();
  QWidget* makeBodySection();
  QWidget* makeActions();
  void titleEdited(const QString& title);
  void nameEdited(const QString& name);
  void bodyEdited();
  void chooseTemplate(std::size_t index);
  void showBody();
  void refresh();
  void applyScheme();

  EditorState state_;
  QWidget* content_ = nullptr;
  QLineEdit* titleField_ = nullptr;
  QLineEdit* nameField_ = nullptr;
  QTextEdit* bodyEditor_ = nullptr;
  QPushButton* templateMenu_ = nullptr;
  QLabel* guidance_ = nullptr;
  kit::Notice* notice_ = nullptr;
  QWidget* progress_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QShortcut* saveShortcut_ = nullptr;
  QMessageBox* discardQuestion_ = nullptr;
  std::vector<QLabel*> muted_;
  QLabel* lock_ = nullptr;
};

}  // namespace quillbay::app
