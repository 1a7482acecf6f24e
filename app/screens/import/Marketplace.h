#pragma once

#include "app/screens/import/MarketplaceState.h"

#include <QDialog>
#include <QPointer>

#include <set>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace quillbay::app {

namespace kit {
class ChoiceBar;
class Notice;
class Spinner;
}  // namespace kit
class ChoiceRow;

// The import sheet: adds skills or MCP servers from the built-in catalog, a public GitHub repository
// or, for servers, a pasted command line or URL. A window-modal dialog of 650 x 540; it closes itself
// after a successful install (having emitted `added`) and refuses to close while an install runs.
class Marketplace : public QDialog {
  Q_OBJECT
public:
  Marketplace(quillbay::Library library, quillbay::Kind kind, std::set<std::string> installed, TaskRunner& tasks,
              quillbay::GitSettings git = {}, QWidget* parent = nullptr);

  MarketplaceState& state() { return *state_; }

  void reject() override;
  void done(int result) override;

signals:
  // The id of the first installed item ("skills/pdf"), once, just before the sheet closes.
  void added(const QString& id);

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  QWidget* buildCatalog();
  QWidget* buildGitHub();
  QWidget* buildCommand();
  QWidget* searchBar();
  void refresh();
  void refreshCatalog();
  void refreshChoices();
  void addClicked();

  MarketplaceState* state_;

  QWidget* content_ = nullptr;
  kit::ChoiceBar* picker_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  kit::Notice* notice_ = nullptr;
  kit::Spinner* spinner_ = nullptr;
  QLabel* progress_ = nullptr;
  QLabel* hint_ = nullptr;
  QPushButton* close_ = nullptr;
  QPushButton* add_ = nullptr;

  // Both search bars edit the one search text.
  std::vector<QLineEdit*> filters_;
  std::vector<QWidget*> clears_;

  QScrollArea* catalogList_ = nullptr;
  QVBoxLayout* catalogRows_ = nullptr;
  QStringList catalogKey_;

  QWidget* githubInputRow_ = nullptr;
  QLineEdit* input_ = nullptr;
  QPushButton* searchButton_ = nullptr;
  QWidget* results_ = nullptr;
  QWidget* emptyState_ = nullptr;
  QVBoxLayout* choiceRows_ = nullptr;
  const quillbay::RepositoryImport* shownResult_ = nullptr;
  std::vector<ChoiceRow*> choices_;

  QLineEdit* command_ = nullptr;
  QLineEdit* identifier_ = nullptr;
  QLineEdit* variables_ = nullptr;
  QLabel* preview_ = nullptr;
};

}  // namespace quillbay::app
