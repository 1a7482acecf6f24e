/*
 * Runs an import sheet from typed text to installed library entries, without touching a widget. A
 * repository goes through fetch() to a worker that builds a RepositoryImport; fetched() then
 * either turns its choices into ticks or passes one wanted skill straight to save(). A server
 * definition skips the fetch and reaches save() through addServer(). Workers get copies of what
 * they need, and their outcome comes back in callbacks that change the members and emit changed().
 * download_ and saving_ mark the running work and turn away a second fetch or install.
 */
#include "app/screens/import/MarketplaceState.h"

#include "app/support/Strings.h"

#include "core/store/GitHubSource.h"
#include "core/store/RepositoryImport.h"
#include "core/support/SearchText.h"

#include <QPointer>

#include <exception>

namespace quillbay::app {

const QString MarketplaceState::missingRequested =
    QStringLiteral("Algumas skills do comando não foram encontradas. Confira a seleção.");
// Set by fetched() when a catalog row's id matches no choice or more than one.
const QString MarketplaceState::unavailableSkill =
    QStringLiteral("Skill indisponível. Explore o repositório pelo GitHub.");

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

QString describe(const std::exception& error) { return QString::fromUtf8(error.what()); }

}  // namespace

MarketplaceState::MarketplaceState(Library library, Kind kind, std::set<std::string> installed, TaskRunner& tasks,
                                   GitSettings git, QObject* parent)
    : QObject(parent),
      library_(std::move(library)),
      kind_(kind),
      installed_(std::move(installed)),
      tasks_(tasks),
      git_(std::move(git)) {}

MarketplaceState::~MarketplaceState() {
  if (download_) download_->cancel();
}

std::vector<MarketplaceState::Tab> MarketplaceState::tabs() const {
  if (skills()) return {Tab::catalog, Tab::github};
  return {Tab::catalog, Tab::github, Tab::command};
}

QString MarketplaceState::title(Tab tab) {
  switch (tab) {
    case Tab::catalog: return QStringLiteral("Catálogo");
    case Tab::github: return QStringLiteral("GitHub");
    case Tab::command: return QStringLiteral("Comando ou URL");
  }
  return {};
}

QList<Listing> MarketplaceState::entries() const { return catalog::entries(kind_, filter_); }

std::vector<int> MarketplaceState::visibleChoices() const {
  std::vector<int> indices;
  if (!result_) return indices;
  const std::string needle = filter_.isEmpty() ? std::string() : quillbay::searchText::folded(utf8(filter_));
  const std::vector<ImportChoice>& choices = result_->choices();
  for (int i = 0; i < int(choices.size()); ++i) {
    const ImportChoice& choice = choices[size_t(i)];
    // Name and detail are folded as one string with a space between, so a search may run from the
    // name into the detail: "gamma " with its trailing space still finds a choice named gamma.
    if (!needle.empty() &&
        !quillbay::searchText::contains(quillbay::searchText::folded(choice.name() + " " + choice.detail()), needle))
      continue;
    indices.push_back(i);
  }
  return indices;
}

std::optional<ServerDefinition> MarketplaceState::preview() const {
  try {
    // The same constructor as in addServer(), so the preview and addCommand() judge the typed text
    // by one rule.
    return ServerDefinition(utf8(command_), utf8(identifier_), utf8(variables_));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

QString MarketplaceState::addSelectedLabel() const {
  if (selected_.empty()) return QStringLiteral("Adicionar");
  return QStringLiteral("Adicionar (%1)").arg(selected_.size());
}

std::optional<QString> MarketplaceState::progress() const {
  if (saving_) return QStringLiteral("Adicionando…");
  if (download_) return QStringLiteral("Buscando no GitHub…");
  return std::nullopt;
}

QString MarketplaceState::hint() const {
  return skills() ? QStringLiteral("Importe apenas de fontes confiáveis.")
                  : QStringLiteral("Revise e ative em Agentes após adicionar.");
}

QString MarketplaceState::heading() const {
  return skills() ? QStringLiteral("Adicionar skills") : QStringLiteral("Adicionar servidor MCP");
}

QString MarketplaceState::headingSymbol() const {
  switch (kind_) {
    case Kind::skills: return QStringLiteral("square.stack.3d.up");
    case Kind::mcps: return QStringLiteral("powerplug");
    case Kind::memories: return QStringLiteral("note.text");
  }
  return {};
}

QString MarketplaceState::searchPlaceholder() const {
  return skills() ? QStringLiteral("Buscar skills") : QStringLiteral("Buscar servidores");
}

QString MarketplaceState::inputPlaceholder() const {
  return skills() ? QStringLiteral("autor/repositório, link ou npx skills add…")
                  : QStringLiteral("autor/repositório ou link do GitHub");
}

QString MarketplaceState::exploreRepository() const {
  return skills() ? QStringLiteral("anthropics/skills") : QStringLiteral("modelcontextprotocol/servers");
}

void MarketplaceState::setTab(Tab tab) {
  if (tab == tab_) return;
  tab_ = tab;
  problem_.reset();
  filter_.clear();
  emit changed();
}

void MarketplaceState::setFilter(const QString& text) {
  if (text == filter_) return;
  filter_ = text;
  emit changed();
}

void MarketplaceState::setInput(const QString& text) {
  if (text == input_) return;
  // Stored before cancelFetch(), which emits changed() itself: a slot that reads input() then
  // already sees the new text.
  input_ = text;
  // A fetch of the old address would land on the new one.
  cancelFetch();
  result_.reset();
  selected_.clear();
  problem_.reset();
  filter_.clear();
  emit changed();
}

void MarketplaceState::setCommand(const QString& text) {
  if (text == command_) return;
  command_ = text;
  problem_.reset();
  emit changed();
}

void MarketplaceState::setIdentifier(const QString& text) {
  if (text == identifier_) return;
  identifier_ = text;
  problem_.reset();
  emit changed();
}

void MarketplaceState::setVariables(const QString& text) {
  if (text == variables_) return;
  variables_ = text;
  problem_.reset();
  emit changed();
}

void MarketplaceState::setTicked(int index, bool ticked) {
  if (!result_ || index < 0 || index >= int(result_->choices().size())) return;
  const std::string& name = result_->choices()[size_t(index)].name();
  if (ticked && isInstalled(name)) return;
  // Drops the ticks on every choice of this name, the given index included, before the new one
  // goes in. With alpha, beta, beta, gamma and a tick on 1, ticking 2 leaves {2}; unticking 1
  // while 2 is ticked leaves none. erase() returns the following iterator, so the loop header has
  // no step of its own.
  for (auto it = selected_.begin(); it != selected_.end();)
    it = result_->choices()[size_t(*it)].name() == name ? selected_.erase(it) : std::next(it);
  if (ticked) selected_.insert(index);
  emit changed();
}

void MarketplaceState::search() { fetch(input_, std::nullopt); }

void MarketplaceState::explore() {
  // A changed address cancels a running fetch here; without that, fetch() would return at once
  // because download_ is set.
  setInput(exploreRepository());
  fetch(input_, std::nullopt);
}

void MarketplaceState::browse(const Listing& row) {
  setTab(Tab::github);
  setInput(row.source);
  fetch(row.source, std::nullopt);
}

void MarketplaceState::addRow(const Listing& row) {
  if (skills()) fetch(row.source, row.id);
  else addServer(row.source, row.id, QString());
}

void MarketplaceState::addSelected() {
  if (!result_) return;
  std::vector<ImportChoice> choices;
  for (int index : selected_) choices.push_back(result_->choices()[size_t(index)]);  // ascending
  // The install holds the import too, so its clone outlives the install even if the sheet goes first.
  save(std::move(choices), result_);
}

void MarketplaceState::addCommand() { addServer(command_, identifier_, variables_); }

void MarketplaceState::addServer(const QString& input, const QString& identifier, const QString& variables) {
  try {
    ServerDefinition definition(utf8(input), utf8(identifier), utf8(variables));
    save({ImportChoice(std::move(definition))}, nullptr);
  } catch (const std::exception& error) {
    setProblem(describe(error));
  }
}

void MarketplaceState::cancelFetch() {
  if (!download_) return;
  download_->cancel();
  download_.reset();
  emit changed();
}

// Starts the one download. Without `wanted` the result is kept for browsing; with it, the single
// choice of that name is installed and no result is stored.
void MarketplaceState::fetch(const QString& repository, const std::optional<QString>& wanted) {
  if (download_) return;
  result_.reset();
  problem_.reset();
  selected_.clear();
  filter_.clear();
  std::optional<GitHubSource> source;
  try {
    // Parsed here rather than in the worker, so a malformed address, the empty one included, is
    // reported without starting a task.
    source.emplace(utf8(repository));
  } catch (const std::exception& error) {
    problem_ = describe(error);
    emit changed();
    return;
  }
  // download_ gets the handle once run() returns, so the callbacks have to come later: a reset
  // made inside run() would be overwritten and the sheet would stay in its fetching state.
  download_ = tasks_.run(
      this,
      [source = *source, kind = kind_, git = git_](std::stop_token stop) {
        return std::make_shared<RepositoryImport>(source, kind, stop, git);
      },
      [this, wanted](std::shared_ptr<RepositoryImport> import) {
        download_.reset();
        fetched(std::move(import), wanted);
      },
      [this](const QString& description) {
        download_.reset();
        setProblem(description);
      });
  emit changed();
}

void MarketplaceState::fetched(std::shared_ptr<RepositoryImport> import, const std::optional<QString>& wanted) {
  // The reference points into the import object, not the pointer, so it stays valid after the move
  // into result_ below.
  const std::vector<ImportChoice>& choices = import->choices();
  if (wanted) {
    std::vector<ImportChoice> matching;
    for (const ImportChoice& choice : choices)
      if (choice.name() == utf8(*wanted)) matching.push_back(choice);
    if (matching.size() != 1) return setProblem(unavailableSkill);
    return save(std::move(matching), std::move(import));
  }

  result_ = std::move(import);
  const std::set<std::string>& requested = result_->source().requested();
  std::set<std::string> names;
  for (int i = 0; i < int(choices.size()); ++i) {
    const std::string& name = choices[size_t(i)].name();
    // With no names requested, a repository's sole choice is ticked and several are left to the
    // user; with names, membership decides.
    const bool wantedHere = requested.empty() ? choices.size() == 1 : requested.count(name) > 0;
    // One tick per name: of two requested choices with one name, the first.
    if (wantedHere && !isInstalled(name) && !names.count(name)) selected_.insert(i);
    // Installed and repeated names are recorded too, so a requested skill already in the library
    // is not taken for missing. With alpha installed and alpha and delta requested, it is delta
    // that sets the problem.
    names.insert(name);
  }
  for (const std::string& name : requested)
    if (!names.count(name)) {
      problem_ = missingRequested;
      break;
    }
  emit changed();
}

void MarketplaceState::save(std::vector<ImportChoice> choices, std::shared_ptr<RepositoryImport> retaining) {
  if (choices.empty() || saving_) return;
  saving_ = true;
  problem_.reset();
  // Read before the choices are moved into the task; afterwards there would be no front() to ask.
  const QString first = qt(choices.front().id());
  tasks_.run(
      this,
      [library = library_, choices = std::move(choices), retaining = std::move(retaining)](std::stop_token) {
        library.install(choices);
      },
      [this, first] {
        // The window may delete the sheet as it closes.
        QPointer<MarketplaceState> alive(this);
        // saving_ stays true during both signals, so a slot that asks for another install is
        // turned away.
        emit added(first);
        if (alive) emit dismiss();
        if (!alive) return;
        saving_ = false;
        emit changed();
      },
      [this](const QString& description) {
        saving_ = false;
        setProblem(description);
      });
  emit changed();
}

void MarketplaceState::setProblem(std::optional<QString> text) {
  problem_ = std::move(text);
  emit changed();
}

}  // namespace quillbay::app
