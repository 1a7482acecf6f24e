#pragma once

#include "app/screens/catalog/Listing.h"
#include "app/support/TaskRunner.h"
#include "core/library/Library.h"
#include "core/store/GitSettings.h"
#include "core/store/ImportChoice.h"
#include "core/store/Kind.h"
#include "core/store/ServerDefinition.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillbay {
class RepositoryImport;
}  // namespace quillbay

namespace quillbay::app {

// The import sheet without widgets: its source tabs, the typed texts, the fetched repository with its
// ticks, the one problem text, and the fetch and install running through the task runner. Lives on the
// main thread; `changed` follows every change of what the sheet shows.
class MarketplaceState : public QObject {
  Q_OBJECT
public:
  enum class Tab { catalog, github, command };

  // The sheet's own texts.
  static const QString missingRequested;  // "Algumas skills do comando não foram encontradas. Confira a seleção."
  static const QString unavailableSkill;  // "Skill indisponível. Explore o repositório pelo GitHub."

  // `tasks` outlives the state; `git` is how repositories are cloned (tests name a stand-in program).
  MarketplaceState(quillbay::Library library, quillbay::Kind kind, std::set<std::string> installed, TaskRunner& tasks,
                   quillbay::GitSettings git = {}, QObject* parent = nullptr);
  // Cancels a running fetch; a started install runs to its end.
  ~MarketplaceState() override;

  const quillbay::Library& library() const { return library_; }
  quillbay::Kind kind() const { return kind_; }
  bool skills() const { return kind_ == quillbay::Kind::skills; }
  const std::set<std::string>& installed() const { return installed_; }
  bool isInstalled(const std::string& name) const { return installed_.count(name) > 0; }

  Tab tab() const { return tab_; }
  // The tabs offered: the command tab only for servers.
  std::vector<Tab> tabs() const;
  static QString title(Tab tab);
  const QString& filter() const { return filter_; }
  const QString& input() const { return input_; }
  const QString& command() const { return command_; }
  const QString& identifier() const { return identifier_; }
  const QString& variables() const { return variables_; }
  const quillbay::RepositoryImport* result() const { return result_.get(); }
  const std::set<int>& selected() const { return selected_; }
  const std::optional<QString>& problem() const { return problem_; }
  bool fetching() const { return download_.has_value(); }
  bool saving() const { return saving_; }

  // Derived.
  QList<Listing> entries() const;
  // Indices of the result's choices that pass the search, in order; empty without a result.
  std::vector<int> visibleChoices() const;
  // The definition the command tab would save; none when the parser refuses (never shown as an error).
  std::optional<quillbay::ServerDefinition> preview() const;
  // "Adicionar (3)" with ticks, else "Adicionar".
  QString addSelectedLabel() const;
  // The footer's progress text while fetching or saving, else none (the hint shows).
  std::optional<QString> progress() const;
  QString hint() const;
  QString heading() const;
  QString headingSymbol() const;
  QString searchPlaceholder() const;
  QString inputPlaceholder() const;
  // The fixed public repository of the GitHub tab's empty state.
  QString exploreRepository() const;

  // Edits. Switching tabs clears the problem and the search; editing the repository clears the fetched
  // result, its ticks, the problem and the search (and stops a fetch still running); editing the command
  // fields clears the problem.
  void setTab(Tab tab);
  void setFilter(const QString& text);
  void setInput(const QString& text);
  void setCommand(const QString& text);
  void setIdentifier(const QString& text);
  void setVariables(const QString& text);
  // Ticks or unticks a choice; at most one choice per name is ever ticked.
  void setTicked(int index, bool ticked);

  // Actions.
  void search();                    // "Buscar" or Return: fetch `input` for browsing
  void explore();                   // the empty state's link
  void browse(const Listing& row);  // a catalog skill's repository link
  void addRow(const Listing& row);  // a catalog row's "Adicionar"
  void addSelected();               // the GitHub tab's add button
  void addCommand();                // the command tab's "Adicionar"
  // The sheet went away: the fetch stops without a message and installs nothing.
  void cancelFetch();

signals:
  void changed();
  // After a successful install, with the first installed choice's id; then `dismiss`.
  void added(const QString& id);
  void dismiss();

private:
  void fetch(const QString& repository, const std::optional<QString>& wanted);
  void fetched(std::shared_ptr<quillbay::RepositoryImport> import, const std::optional<QString>& wanted);
  void save(std::vector<quillbay::ImportChoice> choices, std::shared_ptr<quillbay::RepositoryImport> retaining);
  void addServer(const QString& input, const QString& identifier, const QString& variables);
  void setProblem(std::optional<QString> text);

  quillbay::Library library_;
  quillbay::Kind kind_;
  std::set<std::string> installed_;
  TaskRunner& tasks_;
  quillbay::GitSettings git_;

  Tab tab_ = Tab::catalog;
  QString filter_;
  QString input_;
  QString command_;
  QString identifier_;
  QString variables_;
  std::shared_ptr<quillbay::RepositoryImport> result_;
  std::set<int> selected_;
  std::optional<QString> problem_;
  std::optional<TaskHandle> download_;
  bool saving_ = false;
};

}  // namespace quillbay::app
