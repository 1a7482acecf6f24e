/*
 * Carries out the library window's actions and reports their results through signals. Imports and
 * removals run their library or file work through the task runner, which hands back either a
 * result or an error text. Errors end up in the one problem slot. A change to the library is first
 * reported to the sync status, and the list is then reloaded or updated in place. Reloads, imports
 * and removals share the busy flags, so a finished task must clear its own flag before it asks for
 * a reload.
 */
#include "app/window/LibraryViewState.h"

#include "app/support/Clock.h"
#include "app/support/FileManager.h"
#include "app/support/FilePicker.h"
#include "app/support/Settings.h"
#include "app/support/Strings.h"
#include "app/support/TaskRunner.h"
#include "app/window/LaunchTask.h"
#include "app/window/SyncPoll.h"
#include "app/window/TextFile.h"
#include "core/store/Draft.h"

#include <QFile>
#include <QMimeDatabase>

#include <utility>

namespace quillbay::app {

using quillbay::Item;
using quillbay::Kind;

namespace {

// Goes through Qt's file name encoding, so the path holds the bytes the file system uses and
// accented names still open.
std::filesystem::path localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The name without its extension: "decisao.md" gives "decisao"; a leading dot is no extension.
QString baseName(const QString& path) {
  QString name = path.section('/', -1);
  qsizetype dot = name.lastIndexOf('.');
  // The test is > 0 because ".env" has its dot at 0 and keeps its whole name, as does a name with
  // no dot (-1). Only the last extension goes: "notas.v2.md" gives "notas.v2".
  return dot > 0 ? name.left(dot) : name;
}

// Skills are picked as folders and return early with no type filter; the other kinds are picked as
// files and filtered by type.
FilePickerRequest importRequest(Kind kind) {
  FilePickerRequest request;
  request.folders = kind == Kind::skills;
  request.prompt = QStringLiteral("Importar");
  if (kind == Kind::skills) {
    request.message =
        QStringLiteral("Selecione a pasta que contém SKILL.md. Verifique scripts e segredos antes de copiar.");
    return request;
  }
  request.message = QStringLiteral("Confira o conteúdo antes de salvar.");
  if (kind == Kind::mcps) {
    request.mimeTypes = {QStringLiteral("application/json")};
  } else {
    // The system's type for ".md", plain text when it knows none, and plain text.
    QMimeType markdown = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.md"), QMimeDatabase::MatchExtension);
    QString name = markdown.isDefault() ? QStringLiteral("text/plain") : markdown.name();
    request.mimeTypes = {name};
    // Without this test the fallback case would list plain text twice.
    if (name != QStringLiteral("text/plain")) request.mimeTypes << QStringLiteral("text/plain");
  }
  return request;
}

}  // namespace

const QString LibraryViewState::problemTitle = QStringLiteral("Não foi possível concluir");
const QString LibraryViewState::deletionTitle = QStringLiteral("Mover para a lixeira local?");
const QString LibraryViewState::deletionButton = QStringLiteral("Mover para a lixeira");

QString LibraryViewState::deletionMessage(const Item& item) {
  return QStringLiteral("A exclusão de “") + qt(item.title) +
         QStringLiteral("” será enviada na próxima sincronização Git.");
}

// Members initialise in declaration order, so the library and the services have to be declared
// ahead of the list and sync parts built from them.
LibraryViewState::LibraryViewState(quillbay::Library library, Kind initialKind, Services services, QObject* parent)
    : QObject(parent),
      library_(std::move(library)),
      settings_(services.settings),
      clock_(services.clock),
      tasks_(services.tasks),
      picker_(services.picker),
      files_(services.files),
      gateway_(services.gateway),
      navigation_(initialKind),
      itemList_(library_, navigation_, tasks_),
      syncStatus_(library_, settings_, clock_, tasks_) {
  connect(&itemList_, &ItemListState::reloadFailed, this, [this](const QString& error) { setProblem(error); });
  connect(&syncStatus_, &SyncStatusState::synchronised, this, [this] { refresh(); });
}

LibraryViewState::~LibraryViewState() = default;

void LibraryViewState::setProblem(std::optional<QString> message) {
  // An equal value emits nothing, so listeners hear only real changes; nullopt clears the problem.
  if (problem_ == message) return;
  problem_ = std::move(message);
  emit problemChanged();
}

void LibraryViewState::setDeletion(std::optional<Item> item) {
  if (deletion_ == item) return;
  deletion_ = std::move(item);
  emit deletionChanged();
}

void LibraryViewState::setImporting(bool value) {
  if (importing_ == value) return;
  importing_ = value;
  emit busyChanged();
}

// Imports, removals, saves and additions all report here, so the sync status learns of local
// changes in one place.
void LibraryViewState::afterChange() { syncStatus_.changeMade(); }

// Actions.

void LibraryViewState::shown() {
  // May run on every show: the launch task and the poll are created once, while the refresh is
  // repeated.
  if (!launch_) {
    launch_ = new LaunchTask(
        library_, settings_, gateway_, tasks_, [this](const QString& error) { setProblem(error); }, this);
    launchChecks_ = launch_->checks();  // the next reload runs them
  }
  refresh();
  if (!poll_) {
    poll_ = new SyncPoll(*this, clock_, this);
    poll_->start();
  }
}

void LibraryViewState::refresh(std::optional<std::string> selecting) {
  // Callers that finish a task must clear importing_ or lower removing_ first, or their own
  // refresh is lost here. A dropped call also leaves launchChecks_ in place for the next one.
  if (itemList_.loading() || importing_ || removing_ > 0) return;  // dropped, not queued
  ItemListState::Ahead ahead;
  if (launchChecks_) {
    // The launch checks read the policies under the lock, so they come before the listing takes it.
    ahead = [checks = std::exchange(launchChecks_, {}), launch = launch_]() -> std::function<void()> {
      std::optional<quillbay::ManagedGateway> tool = checks();
      if (!tool) return {};
      return [launch, tool = *tool] { launch->prepare(tool); };
    };
  }
  itemList_.reload(std::move(selecting), std::move(ahead));
}

void LibraryViewState::importFile() {
  if (importing_ || itemList_.loading() || removing_ > 0) return;
  // Read once, so the picker's filter and the import that follows agree on the kind.
  const Kind noted = navigation_.kind();
  std::optional<QString> chosen = picker_.choose(importRequest(noted));
  if (!chosen) return;
  setImporting(true);
  if (noted == Kind::skills) importSkill(*chosen);
  else importDocument(noted, *chosen);
}

void LibraryViewState::importSkill(const QString& folder) {
  tasks_.run(
      this, [library = library_, folder = localPath(folder)](std::stop_token) { return library.importSkill(folder); },
      [this](std::string name) {
        // Cleared before refresh(), which returns early while an import is running.
        setImporting(false);
        afterChange();
        // Selects the new skill by its id: a returned name "revisor" selects "skills/revisor".
        refresh("skills/" + name);
      },
      [this](const QString& error) {
        setImporting(false);
        setProblem(error);
      });
}

// Only reads the file, so success neither reports a change nor reloads. A file "decisao.md" opens
// the editor with the name "decisao".
void LibraryViewState::importDocument(Kind kind, const QString& file) {
  tasks_.run(
      this, [path = localPath(file)](std::stop_token) { return readUtf8Text(path); },
      [this, kind, name = baseName(file).toStdString()](std::string text) {
        setImporting(false);
        // Nothing is saved until the user saves in the editor.
        navigation_.setPanel(Panel::editor(quillbay::Draft::init(kind, name, text)));
      },
      [this](const QString& error) {
        setImporting(false);
        setProblem(error);
      });
}

void LibraryViewState::reveal(const Item& item) {
  std::filesystem::path file;
  // Finding the item's file can throw; the error becomes a problem message instead of leaving the
  // call.
  try {
    file = library_.file(item);
  } catch (...) {
    setProblem(task_detail::describe(std::current_exception()));
    return;
  }
  files_.reveal(file);
}

void LibraryViewState::openLibraryFolder() { files_.openFolder(library_.root()); }

void LibraryViewState::requestDeletion(const Item& item) {
  // One removal at a time: the item still lists until its removal's reload lands.
  if (removing_ > 0) return;
  // Only records the item for the question; nothing is removed until confirmDeletion().
  setDeletion(item);
}

void LibraryViewState::confirmDeletion() {
  if (!deletion_) return;
  // A copy, because the next line empties deletion_ while the task still needs the item.
  Item item = *deletion_;
  setDeletion(std::nullopt);
  ++removing_;
  emit busyChanged();
  // Shared by both outcomes, so the count raised above comes back down whether the removal
  // succeeds or fails.
  auto ended = [this] {
    --removing_;
    emit busyChanged();
  };
  tasks_.run(
      this, [library = library_, item](std::stop_token) { library.remove(item); },
      [this, ended] {
        // Comes first: with removing_ still at 1, the refresh below would be dropped.
        ended();
        afterChange();
        refresh();
      },
      [this, ended](const QString& error) {
        ended();
        setProblem(error);
      });
}

void LibraryViewState::dismissDeletion() { setDeletion(std::nullopt); }

void LibraryViewState::sheetClosed() {
  navigation_.setPanel(std::nullopt);
  refresh();
}

void LibraryViewState::activated() {
  // No reload while a panel is open; sheetClosed() makes up for it once the panel is gone.
  if (!navigation_.panel()) refresh();
}

// The screens' callbacks.

void LibraryViewState::didSave(Item item) {
  // The id and kind are copied out before the item is moved into the list.
  const std::string id = item.id();
  const Kind kind = item.kind;
  // The saved item goes straight into the list, ahead of select(), so no reload is needed for its
  // id to be found.
  itemList_.put(std::move(item));
  navigation_.showLibrary(kind);
  itemList_.select(id);
  afterChange();
}

void LibraryViewState::added(const std::string& id) {
  itemList_.select(id);
  afterChange();
}

void LibraryViewState::followLink(const Item& memory) { itemList_.select(memory.id()); }

void LibraryViewState::didSync() {
  // Unlike a save, a sync is not reported through afterChange(); the status is updated and the
  // list reloaded.
  syncStatus_.didSync();
  refresh();
}

}  // namespace quillbay::app
