#pragma once

#include "store/Item.h"
#include "store/Kind.h"
#include "library/Library.h"
#include "window/LaunchTask.h"
#include "window/Page.h"
#include "window/Panel.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Clock;
class FileManager;
class FilePicker;
class GatewayTool;
class Settings;
class SyncPoll;
class TaskRunner;

// Everything the main window shows and every action on it, without widgets: the page and kind, the
// loaded items, selection and search, the open sheet, the pending deletion, the problem alert, the busy
// flags and the state of the background synchronisation. Lives on the main thread; core calls run
// through the task runner and their results land here on the main thread.
class LibraryViewState : public QObject {
  Q_OBJECT
public:
  // The outside world. Every service outlives the state and every task it started.
  struct Services {
    Settings& settings;
    Clock& clock;
    TaskRunner& tasks;
    FilePicker& picker;
    FileManager& files;
    GatewayTool& gateway;
  };

  LibraryViewState(quillbay::Library library, quillbay::Kind initialKind, Services services,
                   QObject* parent = nullptr);
  ~LibraryViewState() override;

  // Texts of the window's dialogs.
  static const QString problemTitle;         // "Não foi possível concluir"
  static const QString deletionTitle;        // "Mover para a lixeira local?"
  static const QString deletionButton;       // "Mover para a lixeira"
  static QString deletionMessage(const quillbay::Item& item);

  const quillbay::Library& library() const { return library_; }

  quillbay::Kind kind() const { return kind_; }
  const Page& page() const { return page_; }
  // A page asked for while the agents page held unapplied changes.
  const std::optional<Page>& pending() const { return pending_; }
  bool hasChanges() const { return hasChanges_; }
  bool working() const { return working_; }
  const std::optional<quillbay::Agent>& requestedAgent() const { return requestedAgent_; }
  bool searchFocused() const { return searchFocused_; }

  // Every item of every kind, in the order of the last reload with saved items moved to the front.
  const std::vector<quillbay::Item>& items() const { return items_; }
  // The selected item's id ("memories/nota"), which may name no visible item.
  const std::optional<std::string>& selection() const { return selection_; }
  // The search text as typed, never trimmed.
  const QString& filter() const { return filter_; }
  const std::optional<Panel>& panel() const { return panel_; }
  const std::optional<quillbay::Item>& deletion() const { return deletion_; }
  const std::optional<QString>& problem() const { return problem_; }
  bool loading() const { return loading_; }
  bool initialized() const { return initialized_; }
  bool importing() const { return importing_; }
  // A confirmed deletion is moving its item to the trash (a skill's whole folder is hashed first).
  bool removing() const { return removing_ > 0; }

  // The persisted setting "automaticSync" (false when absent).
  bool automaticSync() const;
  QDateTime nextSync() const { return nextSync_; }
  bool syncing() const { return syncing_; }
  const std::optional<QString>& syncIssue() const { return syncIssue_; }
  const std::optional<QDateTime>& lastChecked() const { return lastChecked_; }

  // The items of the current kind that match the search, in `items` order. Valid until items change.
  std::vector<const quillbay::Item*> visible() const;
  // The visible item whose id is the selection; none when the search hides it.
  const quillbay::Item* selected() const;
  // The names of the loaded items of a kind (the import sheet's `installed`).
  std::vector<std::string> installedNames(quillbay::Kind kind) const;
  // The loaded servers with an OAuth endpoint (the logins page's `servers`).
  std::vector<quillbay::Item> oauthServers() const;

  // Bindings written by the screens and views.
  void setHasChanges(bool value);
  void setWorking(bool value);
  void setRequestedAgent(std::optional<quillbay::Agent> agent);
  void setSearchFocused(bool value);
  void setSelection(std::optional<std::string> id);
  // Typing in the search field; keeps a visible selection, else selects the first visible item.
  void setFilter(const QString& text);
  // The synchronisation page's switch.
  void setAutomaticSync(bool on);
  // Sets or clears the problem alert; the alert's button and any dismissal clear it.
  void setProblem(std::optional<QString> message);

  // Actions.
  // The window was shown: reloads, and the first time starts the launch task (its checks run in the
  // reload's worker, ahead of the listing) and the synchronisation poll.
  void shown();
  // Reloads every item; dropped (not queued) while a reload, an import or a removal runs.
  void refresh(std::optional<std::string> selecting = std::nullopt);
  // A new item of the current kind: the editor for a memory, the import sheet for skills and servers.
  void add();
  // A blank item of `kind` in the editor (the add menu's entries, "Criar manualmente…").
  void create(quillbay::Kind kind);
  // Asks for a file (a folder for skills) and imports it.
  void importFile();
  // Shows the item's file in the file manager.
  void reveal(const quillbay::Item& item);
  // Opens the library folder in the file manager.
  void openLibraryFolder();
  // Asks for another page; dropped while a page works, held as pending while the agents page has changes.
  void navigate(const Page& target);
  // The discard dialog: "Descartar e sair", or closing it in any other way.
  void discardAndLeave();
  void dismissDiscard();
  // Opens the editor on the item as it is.
  void edit(const quillbay::Item& item);
  // The deletion dialog: asking, the destructive button, any other dismissal. The removal runs off the
  // main thread; reloads asked for meanwhile are dropped and the removal's own reload follows it.
  void requestDeletion(const quillbay::Item& item);
  void confirmDeletion();
  void dismissDeletion();
  // The sheet closed, by any path.
  void sheetClosed();
  // The application came to the front.
  void activated();

  // The screens' callbacks.
  // The editor saved an item.
  void didSave(quillbay::Item item);  // a copy: the item may be one of the list this replaces
  // The import sheet installed items; `id` is the first one's.
  void added(const std::string& id);
  // A link followed from the item page.
  void followLink(const quillbay::Item& memory);
  // The item page's "Gerenciar logins".
  void authenticate();
  // The logins page asks to adjust an agent's access.
  void configure(quillbay::Agent agent);
  // A manual synchronisation succeeded on the synchronisation page.
  void didSync();

  // One synchronisation check, run by the poll; `ended` is called when it is over.
  void checkForChanges(std::function<void()> ended);

signals:
  void pageChanged();          // page, kind, pending
  void itemsChanged();
  void selectionChanged();
  void filterChanged();
  void panelChanged();
  void deletionChanged();
  void problemChanged();
  void busyChanged();          // loading, importing, removing, initialized, working, hasChanges
  void syncChanged();          // automaticSync, nextSync, syncing, syncIssue, lastChecked
  void requestedAgentChanged();
  void searchFocusedChanged();

private:
  struct Folded {
    std::string name;
    std::string title;
    std::string body;
  };
  struct Loaded;

  static Folded fold(const quillbay::Item& item);
  bool matches(std::size_t index) const;

  void setKind(quillbay::Kind kind);
  void setPage(const Page& page);
  void setPending(std::optional<Page> page);
  void setPanel(std::optional<Panel> panel);
  void setDeletion(std::optional<quillbay::Item> item);
  void setItems(std::vector<quillbay::Item> items, std::vector<Folded> folded);
  void setLoading(bool value);
  void setImporting(bool value);
  void setNextSync(QDateTime moment);
  void setSyncing(bool value);
  void setSyncIssue(std::optional<QString> issue);
  void setLastChecked(std::optional<QDateTime> moment);
  void selectFirstVisibleUnlessSelected();
  void afterChange();  // an item saved, installed, imported or deleted
  void importSkill(const QString& folder);
  void importDocument(quillbay::Kind kind, const QString& file);

  quillbay::Library library_;
  // Reloads read again only the item files that changed; shared with the running reload.
  std::shared_ptr<quillbay::ItemCache> itemCache_;
  Settings& settings_;
  Clock& clock_;
  TaskRunner& tasks_;
  FilePicker& picker_;
  FileManager& files_;
  GatewayTool& gateway_;

  quillbay::Kind kind_;
  Page page_;
  std::optional<Page> pending_;
  bool hasChanges_ = false;
  bool working_ = false;
  std::optional<quillbay::Agent> requestedAgent_;
  bool searchFocused_ = false;
  std::vector<quillbay::Item> items_;
  std::vector<Folded> folded_;  // items_' searchable texts, index for index
  std::optional<std::string> selection_;
  QString filter_;
  std::string foldedFilter_;
  std::optional<Panel> panel_;
  std::optional<quillbay::Item> deletion_;
  std::optional<QString> problem_;
  bool loading_ = false;
  bool initialized_ = false;
  bool importing_ = false;
  int removing_ = 0;  // removals running
  QDateTime nextSync_;
  bool syncing_ = false;
  std::optional<QString> syncIssue_;
  std::optional<QDateTime> lastChecked_;

  LaunchTask* launch_ = nullptr;
  // The launch task's checks, until a reload runs them ahead of its listing.
  LaunchTask::Checks launchChecks_;
  SyncPoll* poll_ = nullptr;
};
