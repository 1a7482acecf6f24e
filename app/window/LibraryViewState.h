#pragma once

#include "app/window/ItemListState.h"
#include "app/window/LaunchTask.h"
#include "app/window/NavigationState.h"
#include "app/window/SyncStatusState.h"
#include "core/library/Library.h"
#include "core/store/Item.h"
#include "core/store/Kind.h"

#include <QObject>
#include <QString>

#include <optional>
#include <string>

namespace quillbay::app {

class Clock;
class FileManager;
class FilePicker;
class BundledGateway;
class Settings;
class SyncPoll;
class TaskRunner;

// The main window's state, without widgets: its parts (where the window is, the item list with its
// search and selection, the synchronisation status) and what spans them: the pending deletion, the
// import of a file, the problem alert, the launch task and the synchronisation poll. Lives on the main
// thread; core calls run through the task runner and their results land here on the main thread.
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
    BundledGateway& gateway;
  };

  LibraryViewState(quillbay::Library library, quillbay::Kind initialKind, Services services, QObject* parent = nullptr);
  ~LibraryViewState() override;

  // Texts of the window's dialogs.
  static const QString problemTitle;    // "Não foi possível concluir"
  static const QString deletionTitle;   // "Mover para a lixeira local?"
  static const QString deletionButton;  // "Mover para a lixeira"
  static QString deletionMessage(const quillbay::Item& item);

  const quillbay::Library& library() const { return library_; }

  NavigationState& navigation() { return navigation_; }
  const NavigationState& navigation() const { return navigation_; }
  ItemListState& itemList() { return itemList_; }
  const ItemListState& itemList() const { return itemList_; }
  SyncStatusState& syncStatus() { return syncStatus_; }
  const SyncStatusState& syncStatus() const { return syncStatus_; }

  const std::optional<quillbay::Item>& deletion() const { return deletion_; }
  const std::optional<QString>& problem() const { return problem_; }
  bool importing() const { return importing_; }
  // A confirmed deletion is moving its item to the trash (a skill's whole folder is hashed first).
  bool removing() const { return removing_ > 0; }

  // Sets or clears the problem alert; the alert's button and any dismissal clear it.
  void setProblem(std::optional<QString> message);

  // Actions.
  // The window was shown: reloads, and the first time starts the launch task (its checks run in the
  // reload's worker, ahead of the listing) and the synchronisation poll.
  void shown();
  // Reloads every item; dropped (not queued) while a reload, an import or a removal runs.
  void refresh(std::optional<std::string> selecting = std::nullopt);
  // Asks for a file (a folder for skills) and imports it.
  void importFile();
  // Shows the item's file in the file manager.
  void reveal(const quillbay::Item& item);
  // Opens the library folder in the file manager.
  void openLibraryFolder();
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
  // A manual synchronisation succeeded on the synchronisation page.
  void didSync();

signals:
  void deletionChanged();
  void problemChanged();
  void busyChanged();  // importing, removing

private:
  void setDeletion(std::optional<quillbay::Item> item);
  void setImporting(bool value);
  void afterChange();  // an item saved, installed, imported or deleted
  void importSkill(const QString& folder);
  void importDocument(quillbay::Kind kind, const QString& file);

  quillbay::Library library_;
  Settings& settings_;
  Clock& clock_;
  TaskRunner& tasks_;
  FilePicker& picker_;
  FileManager& files_;
  BundledGateway& gateway_;

  NavigationState navigation_;
  ItemListState itemList_;
  SyncStatusState syncStatus_;

  std::optional<quillbay::Item> deletion_;
  std::optional<QString> problem_;
  bool importing_ = false;
  int removing_ = 0;  // removals running

  LaunchTask* launch_ = nullptr;
  // The launch task's checks, until a reload runs them ahead of its listing.
  LaunchTask::Checks launchChecks_;
  SyncPoll* poll_ = nullptr;
};

}  // namespace quillbay::app
