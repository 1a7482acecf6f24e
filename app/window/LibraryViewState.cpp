#include "window/LibraryViewState.h"

#include "store/Draft.h"
#include "store/ItemCache.h"
#include "support/Clock.h"
#include "support/FileManager.h"
#include "support/FilePicker.h"
#include "support/Settings.h"
#include "support/TaskRunner.h"
#include "window/LaunchTask.h"
#include "support/SearchText.h"
#include "window/SyncPoll.h"
#include "window/TextFile.h"

#include <QFile>
#include <QMimeDatabase>

#include <algorithm>
#include <utility>

using quillbay::Item;
using quillbay::Kind;

namespace {

const QString automaticSyncKey = QStringLiteral("automaticSync");

QString fromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::filesystem::path localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The name without its extension: "decisao.md" gives "decisao"; a leading dot is no extension.
QString baseName(const QString& path) {
  QString name = path.section('/', -1);
  qsizetype dot = name.lastIndexOf('.');
  return dot > 0 ? name.left(dot) : name;
}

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
    if (name != QStringLiteral("text/plain")) request.mimeTypes << QStringLiteral("text/plain");
  }
  return request;
}

} // namespace

const QString LibraryViewState::problemTitle = QStringLiteral("Não foi possível concluir");
const QString LibraryViewState::deletionTitle = QStringLiteral("Mover para a lixeira local?");
const QString LibraryViewState::deletionButton = QStringLiteral("Mover para a lixeira");

QString LibraryViewState::deletionMessage(const Item& item) {
  return QStringLiteral("A exclusão de “") + fromUtf8(item.title) +
         QStringLiteral("” será enviada na próxima sincronização Git.");
}

struct LibraryViewState::Loaded {
  std::vector<Item> items;
  std::vector<Folded> folded;
  std::optional<QString> failure;  // the listing's, kept apart so the launch checks' finding survives it
  std::optional<quillbay::ManagedGateway> prepare;  // what the launch checks chose
};

LibraryViewState::LibraryViewState(quillbay::Library library, Kind initialKind, Services services, QObject* parent)
    : QObject(parent), library_(std::move(library)), itemCache_(std::make_shared<quillbay::ItemCache>()),
      settings_(services.settings), clock_(services.clock),
      tasks_(services.tasks), picker_(services.picker), files_(services.files), gateway_(services.gateway),
      kind_(initialKind), page_(Page::library(initialKind)), nextSync_(services.clock.now()) {
  connect(&settings_, &Settings::changed, this, [this](const QString& key) {
    if (key != automaticSyncKey) return;
    // Either way the next check is due at once, and the old failure no longer applies.
    setNextSync(clock_.now());
    setSyncIssue(std::nullopt);
    emit syncChanged();
  });
}

LibraryViewState::~LibraryViewState() = default;

bool LibraryViewState::automaticSync() const { return settings_.flag(automaticSyncKey, false); }

LibraryViewState::Folded LibraryViewState::fold(const Item& item) {
  return Folded{quillbay::searchText::folded(item.name), quillbay::searchText::folded(item.title), quillbay::searchText::folded(item.body)};
}

bool LibraryViewState::matches(std::size_t index) const {
  if (items_[index].kind != kind_) return false;
  if (filter_.isEmpty()) return true;
  const Folded& folded = folded_[index];
  return quillbay::searchText::contains(folded.name, foldedFilter_) || quillbay::searchText::contains(folded.title, foldedFilter_) ||
         quillbay::searchText::contains(folded.body, foldedFilter_);
}

std::vector<const Item*> LibraryViewState::visible() const {
  std::vector<const Item*> result;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (matches(i)) result.push_back(&items_[i]);
  return result;
}

const Item* LibraryViewState::selected() const {
  if (!selection_) return nullptr;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (matches(i) && items_[i].id() == *selection_) return &items_[i];
  return nullptr;
}

std::vector<std::string> LibraryViewState::installedNames(Kind kind) const {
  std::vector<std::string> names;
  for (const Item& item : items_)
    if (item.kind == kind) names.push_back(item.name);
  return names;
}

std::vector<Item> LibraryViewState::oauthServers() const {
  std::vector<Item> servers;
  for (const Item& item : items_)
    if (item.kind == Kind::mcps && item.oauthEndpoint()) servers.push_back(item);
  return servers;
}

// Bindings.

void LibraryViewState::setHasChanges(bool value) {
  if (hasChanges_ == value) return;
  hasChanges_ = value;
  emit busyChanged();
}

void LibraryViewState::setWorking(bool value) {
  if (working_ == value) return;
  working_ = value;
  emit busyChanged();
}

void LibraryViewState::setRequestedAgent(std::optional<quillbay::Agent> agent) {
  if (requestedAgent_ == agent) return;
  requestedAgent_ = agent;
  emit requestedAgentChanged();
}

void LibraryViewState::setSearchFocused(bool value) {
  if (searchFocused_ == value) return;
  searchFocused_ = value;
  emit searchFocusedChanged();
}

void LibraryViewState::setSelection(std::optional<std::string> id) {
  if (selection_ == id) return;
  selection_ = std::move(id);
  emit selectionChanged();
}

void LibraryViewState::setFilter(const QString& text) {
  if (filter_ == text) return;
  filter_ = text;
  foldedFilter_ = quillbay::searchText::folded(text.toStdString());
  emit filterChanged();
  selectFirstVisibleUnlessSelected();
}

void LibraryViewState::setAutomaticSync(bool on) {
  if (automaticSync() == on) return;  // absent and off is no change
  settings_.setValue(automaticSyncKey, on);
}

void LibraryViewState::setProblem(std::optional<QString> message) {
  if (problem_ == message) return;
  problem_ = std::move(message);
  emit problemChanged();
}

// Private setters.

void LibraryViewState::setKind(Kind kind) {
  if (kind_ == kind) return;
  kind_ = kind;
  emit pageChanged();
  setFilter(QString());
  // A selection of the new kind stays; otherwise the kind's first item.
  if (selection_) {
    for (const Item& item : items_)
      if (item.kind == kind && item.id() == *selection_) return;
  }
  std::optional<std::string> first;
  for (const Item& item : items_)
    if (item.kind == kind) {
      first = item.id();
      break;
    }
  setSelection(first);
}

void LibraryViewState::setPage(const Page& page) {
  if (page_ == page) return;
  page_ = page;
  emit pageChanged();
}

void LibraryViewState::setPending(std::optional<Page> page) {
  if (pending_ == page) return;
  pending_ = std::move(page);
  emit pageChanged();
}

void LibraryViewState::setPanel(std::optional<Panel> panel) {
  if (panel_ == panel) return;
  panel_ = std::move(panel);
  emit panelChanged();
}

void LibraryViewState::setDeletion(std::optional<Item> item) {
  if (deletion_ == item) return;
  deletion_ = std::move(item);
  emit deletionChanged();
}

void LibraryViewState::setItems(std::vector<Item> items, std::vector<Folded> folded) {
  items_ = std::move(items);
  folded_ = std::move(folded);
  emit itemsChanged();
}

void LibraryViewState::setLoading(bool value) {
  if (loading_ == value) return;
  loading_ = value;
  emit busyChanged();
}

void LibraryViewState::setImporting(bool value) {
  if (importing_ == value) return;
  importing_ = value;
  emit busyChanged();
}

void LibraryViewState::setNextSync(QDateTime moment) {
  if (nextSync_ == moment) return;
  nextSync_ = std::move(moment);
  emit syncChanged();
}

void LibraryViewState::setSyncing(bool value) {
  if (syncing_ == value) return;
  syncing_ = value;
  emit syncChanged();
}

void LibraryViewState::setSyncIssue(std::optional<QString> issue) {
  if (syncIssue_ == issue) return;
  syncIssue_ = std::move(issue);
  emit syncChanged();
}

void LibraryViewState::setLastChecked(std::optional<QDateTime> moment) {
  if (lastChecked_ == moment) return;
  lastChecked_ = std::move(moment);
  emit syncChanged();
}

void LibraryViewState::selectFirstVisibleUnlessSelected() {
  if (selected()) return;
  std::vector<const Item*> shown = visible();
  setSelection(shown.empty() ? std::nullopt : std::optional<std::string>(shown.front()->id()));
}

void LibraryViewState::afterChange() { setNextSync(clock_.now().addSecs(3)); }

// Actions.

void LibraryViewState::shown() {
  if (!launch_) {
    launch_ = new LaunchTask(*this, settings_, gateway_, tasks_, this);
    launchChecks_ = launch_->checks();  // the next reload runs them
  }
  refresh();
  if (!poll_) {
    poll_ = new SyncPoll(*this, clock_, this);
    poll_->start();
  }
}

void LibraryViewState::refresh(std::optional<std::string> selecting) {
  if (loading_ || importing_ || removing_ > 0) return;  // dropped, not queued
  setLoading(true);
  auto finish = [this] {
    setLoading(false);
    if (!initialized_) {
      initialized_ = true;
      emit busyChanged();
    }
  };
  tasks_.run(
      this,
      [library = library_, cache = itemCache_, launchChecks = std::exchange(launchChecks_, {})](std::stop_token) {
        Loaded loaded;
        // The launch checks read the policies under the lock, so they come before the listing takes it.
        if (launchChecks) loaded.prepare = launchChecks();
        try {
          loaded.items = library.items(quillbay::allKinds, *cache);
        } catch (...) {
          loaded.failure = task_detail::describe(std::current_exception());
          return loaded;
        }
        // Folded here, off the main thread: a large library's bodies take a while.
        loaded.folded.reserve(loaded.items.size());
        for (const Item& item : loaded.items) loaded.folded.push_back(fold(item));
        return loaded;
      },
      [this, selecting, finish](Loaded loaded) {
        if (loaded.prepare) launch_->prepare(*loaded.prepare);
        if (loaded.failure) {
          setProblem(*loaded.failure);
          return finish();
        }
        setItems(std::move(loaded.items), std::move(loaded.folded));
        if (selecting) {
          setFilter(QString());
          setSelection(selecting);
        }
        selectFirstVisibleUnlessSelected();
        finish();
      },
      [this, finish](const QString& error) {
        setProblem(error);
        finish();
      });
}

void LibraryViewState::add() {
  if (kind_ == Kind::memories) setPanel(Panel::editor(quillbay::Draft::init(Kind::memories, "", std::nullopt)));
  else setPanel(Panel::marketplace());
}

void LibraryViewState::create(Kind kind) { setPanel(Panel::editor(quillbay::Draft::init(kind, "", std::nullopt))); }

void LibraryViewState::importFile() {
  if (importing_ || loading_ || removing_ > 0) return;
  std::optional<QString> chosen = picker_.choose(importRequest(kind_));
  if (!chosen) return;
  Kind noted = kind_;
  setImporting(true);
  if (noted == Kind::skills) importSkill(*chosen);
  else importDocument(noted, *chosen);
}

void LibraryViewState::importSkill(const QString& folder) {
  tasks_.run(
      this, [library = library_, folder = localPath(folder)](std::stop_token) { return library.importSkill(folder); },
      [this](std::string name) {
        setImporting(false);
        afterChange();
        refresh("skills/" + name);
      },
      [this](const QString& error) {
        setImporting(false);
        setProblem(error);
      });
}

void LibraryViewState::importDocument(Kind kind, const QString& file) {
  tasks_.run(
      this, [path = localPath(file)](std::stop_token) { return readUtf8Text(path); },
      [this, kind, name = baseName(file).toStdString()](std::string text) {
        setImporting(false);
        // Nothing is saved until the user saves in the editor.
        setPanel(Panel::editor(quillbay::Draft::init(kind, name, text)));
      },
      [this](const QString& error) {
        setImporting(false);
        setProblem(error);
      });
}

void LibraryViewState::reveal(const Item& item) {
  std::filesystem::path file;
  try {
    file = library_.file(item);
  } catch (...) {
    setProblem(task_detail::describe(std::current_exception()));
    return;
  }
  files_.reveal(file);
}

void LibraryViewState::openLibraryFolder() { files_.openFolder(library_.root()); }

void LibraryViewState::navigate(const Page& target) {
  if (target == page_) return;
  if (working_) return;  // dropped
  if (hasChanges_) {
    setPending(target);  // the discard dialog asks
    return;
  }
  setPage(target);
  if (std::optional<Kind> kind = target.kind()) setKind(*kind);
}

void LibraryViewState::discardAndLeave() {
  std::optional<Page> target = pending_;
  setHasChanges(false);
  setPending(std::nullopt);
  if (target) navigate(*target);
}

void LibraryViewState::dismissDiscard() { setPending(std::nullopt); }

void LibraryViewState::edit(const Item& item) { setPanel(Panel::editor(quillbay::Draft::editing(item))); }

void LibraryViewState::requestDeletion(const Item& item) { setDeletion(item); }

void LibraryViewState::confirmDeletion() {
  if (!deletion_) return;
  Item item = *deletion_;
  setDeletion(std::nullopt);
  ++removing_;
  emit busyChanged();
  auto ended = [this] {
    --removing_;
    emit busyChanged();
  };
  tasks_.run(
      this, [library = library_, item](std::stop_token) { library.remove(item); },
      [this, ended] {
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
  setPanel(std::nullopt);
  refresh();
}

void LibraryViewState::activated() {
  if (!panel_) refresh();
}

// The screens' callbacks.

void LibraryViewState::didSave(Item item) {
  std::vector<Item> items;
  std::vector<Folded> folded;
  items.reserve(items_.size() + 1);
  folded.reserve(items_.size() + 1);
  items.push_back(item);
  folded.push_back(fold(item));
  const std::string id = item.id();
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].id() == id) continue;
    items.push_back(std::move(items_[i]));
    folded.push_back(std::move(folded_[i]));
  }
  setItems(std::move(items), std::move(folded));
  setPage(Page::library(item.kind));
  setKind(item.kind);
  setFilter(QString());
  setSelection(id);
  afterChange();
}

void LibraryViewState::added(const std::string& id) {
  setFilter(QString());
  setSelection(id);
  afterChange();
}

void LibraryViewState::followLink(const Item& memory) {
  setFilter(QString());
  setSelection(memory.id());
}

void LibraryViewState::authenticate() { navigate(Page::authentication()); }

void LibraryViewState::configure(quillbay::Agent agent) {
  setRequestedAgent(agent);
  navigate(Page::agents());
}

void LibraryViewState::didSync() {
  setSyncIssue(std::nullopt);
  setLastChecked(clock_.now());
  setNextSync(clock_.now().addSecs(60));
  refresh();
}

void LibraryViewState::checkForChanges(std::function<void()> ended) {
  setSyncing(true);
  setNextSync(clock_.now().addSecs(60));
  tasks_.run(
      this,
      [library = library_](std::stop_token) {
        bool synchronised = library.syncIfNeeded();
        bool recorded = false;
        try {
          recorded = !library.remote().empty();
        } catch (...) {
          // An unreadable record leaves the last check as it was.
        }
        return std::pair{synchronised, recorded};
      },
      [this, ended](std::pair<bool, bool> checked) {
        auto [synchronised, recorded] = checked;
        setSyncIssue(std::nullopt);
        if (recorded) setLastChecked(clock_.now());
        if (synchronised) refresh();
        setSyncing(false);
        ended();
      },
      [this, ended](const QString& error) {
        setSyncIssue(error);
        setNextSync(clock_.now().addSecs(120));
        setSyncing(false);
        ended();
      });
}
