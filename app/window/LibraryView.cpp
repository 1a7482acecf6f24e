/*
 * Joins the window's state objects to its widgets: sidebar, list, detail, integration screens,
 * sheet and dialogs. State signals reach handlers that read the state afresh and push it into the
 * widgets; user actions go from widget signals to state methods and return as state signals. Items
 * pass through itemsChanged into a shared snapshot, then rowsChanged picks the visible indexes,
 * and selectionChanged and showDetail follow from those. The sheet and the dialogs mirror optional
 * values of the state: a value set opens one, a value cleared closes it without an answer.
 */
#include "app/window/LibraryView.h"

#include "app/kit/AlertButtons.h"
#include "app/kit/Motion.h"
#include "app/kit/Palette.h"
#include "app/kit/PlainText.h"
#include "app/kit/Spinner.h"
#include "app/kit/Surface.h"
#include "app/kit/TextStyle.h"
#include "app/kit/TextTint.h"
#include "app/kit/Veil.h"
#include "app/window/ColumnWidths.h"
#include "app/window/DetailColumn.h"
#include "app/window/ItemListColumn.h"
#include "app/window/ItemListState.h"
#include "app/window/KitBridge.h"
#include "app/window/LibraryViewState.h"
#include "app/window/NavigationState.h"
#include "app/window/Screens.h"
#include "app/window/Sidebar.h"
#include "app/window/SyncStatusState.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quillbay::app {

using quillbay::Item;
using quillbay::Kind;

namespace {

constexpr int pageMaximumWidth = 924;
constexpr qreal fadeStart = 0.65;
constexpr int fadeMilliseconds = 160;

// A plain container filled with one palette colour, read at paint time.
class Backdrop : public QWidget {
public:
  Backdrop(QColor (*colour)(), QWidget* parent) : QWidget(parent), colour_(colour) {}

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), colour_());
  }

private:
  QColor (*colour_)();
};

// A split view whose divider is one hairline pixel.
class HairlineHandle : public QSplitterHandle {
public:
  using QSplitterHandle::QSplitterHandle;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), kit::Color::hairline());
  }
};

class HairlineSplitter : public QSplitter {
public:
  HairlineSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
    setHandleWidth(1);
    // Dragging the divider cannot shrink a column to nothing.
    setChildrenCollapsible(false);
  }

protected:
  QSplitterHandle* createHandle() override { return new HairlineHandle(orientation(), this); }
};

long long countOf(const std::vector<Item>& items, Kind kind) {
  long long count = 0;
  for (const Item& item : items) count += item.kind == kind;
  return count;
}

// Compares what a page shows, not which item it is: showDetail has already matched the ids when it
// asks.
bool sameContent(const Item& a, const Item& b) {
  return a.version == b.version && a.title == b.title && a.body == b.body && a.summary == b.summary &&
         a.modified == b.modified && a.links == b.links;
}

// Closes a dialog whose state went away by itself, without answering for the user.
template <typename Dialog>
void closeQuietly(QPointer<Dialog>& dialog, QObject* receiver) {
  if (!dialog) return;
  // The member is cleared and the receiver disconnected before the close, because closing emits
  // finished, and its handler would report a choice the user never made.
  Dialog* open = dialog;
  dialog = nullptr;
  open->disconnect(receiver);
  open->close();
}

// Gives a box that is neither shown nor complete: the caller adds the buttons and opens it. It
// deletes itself on closing, so members that refer to it must notice that it is gone.
QMessageBox* alert(QWidget* parent, const QString& title, const QString& message) {
  auto* box = new QMessageBox(parent);
  box->setWindowModality(Qt::WindowModal);
  box->setWindowTitle("Quillbay");
  box->setText(title);
  box->setInformativeText(message);
  kit::showPlain(box);
  box->setAttribute(Qt::WA_DeleteOnClose);
  return box;
}

}  // namespace

LibraryView::LibraryView(LibraryViewState& state, Screens& screens, Options options, QWidget* parent)
    : QWidget(parent),
      state_(state),
      navigation_(state.navigation()),
      itemList_(state.itemList()),
      sync_(state.syncStatus()),
      screens_(screens),
      options_(std::move(options)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  root_ = new HairlineSplitter(this);
  layout->addWidget(root_);

  sidebar_ = new Sidebar(options_.libraryFolder, root_);
  sidebar_->setMinimumWidth(sidebarWidths.minimum);
  sidebar_->setMaximumWidth(sidebarWidths.maximum);
  sidebar_->setAppearance(options_.appearance);
  root_->addWidget(sidebar_);

  auto* detailColumn = new Backdrop(&kit::Color::paper, root_);
  auto* detailLayout = new QVBoxLayout(detailColumn);
  detailLayout->setContentsMargins(0, 0, 0, 0);
  content_ = new QStackedWidget(detailColumn);
  detailLayout->addWidget(content_);
  root_->addWidget(detailColumn);
  root_->setStretchFactor(0, 0);
  // Room gained by the window goes to the detail column, while the sidebar keeps its width.
  root_->setStretchFactor(1, 1);
  root_->setSizes({sidebarWidths.ideal, 1180 - sidebarWidths.ideal});

  buildLibraryPage();
  integrationHost_ = new QWidget(content_);
  auto* host = new QHBoxLayout(integrationHost_);
  host->setContentsMargins(32, 24, 32, 24);
  host->setSpacing(0);
  content_->addWidget(integrationHost_);

  // Over the stack, so the page under it repaints as usual while it dims.
  fade_ = new kit::Veil(content_, &kit::Color::paper);
  fade_->setDuration(fadeMilliseconds);
  fade_->setEasingCurve(QEasingCurve::InOutCubic);

  // The card shown over the whole window while an import runs.
  auto* card = new kit::RaisedSurface(12, this);
  auto* cardRow = new QHBoxLayout(card);
  const QMargins shadow = kit::RaisedSurface::shadowMargins();
  // The shadow is drawn inside the card's own rectangle, so its margins come on top of the 18
  // pixels of padding.
  cardRow->setContentsMargins(shadow + QMargins(18, 18, 18, 18));
  cardRow->setSpacing(12);
  cardRow->addWidget(new kit::Spinner(kit::Spinner::Size::small, card));
  auto* importing = new QLabel(QString::fromUtf8("Importando…"), card);
  importing->setFont(kit::textFont(kit::TextStyle::headline));
  kit::tintText(importing, &kit::Color::ink);
  cardRow->addWidget(importing);
  // No layout holds the card: it is sized here, and placed by hand in busyChanged and resizeEvent.
  card->adjustSize();
  card->hide();
  importCard_ = card;

  // Connected only now that every widget the handlers touch exists. The calls below then bring in
  // the state as it already is, with itemsChanged first because it takes the snapshot that
  // pageChanged fills the rows from.
  connectState();
  itemsChanged();
  pageChanged();
  busyChanged();
  syncChanged();
  // A search text set before this view existed will not be announced by a signal.
  list_->setFilter(itemList_.filter());
}

LibraryView::~LibraryView() = default;

void LibraryView::buildLibraryPage() {
  libraryPage_ = new QWidget(content_);
  auto* layout = new QHBoxLayout(libraryPage_);
  layout->setContentsMargins(0, 0, 0, 0);
  split_ = new HairlineSplitter(libraryPage_);
  list_ = new ItemListColumn(split_);
  detail_ = new DetailColumn(kit::Motion::reduced(), split_);
  split_->addWidget(list_);
  split_->addWidget(detail_);
  split_->setStretchFactor(0, 0);
  split_->setStretchFactor(1, 1);
  layout->addWidget(split_);
  content_->addWidget(libraryPage_);
  // The page is a plain widget, so its resizes are caught in eventFilter, where the split is
  // worked out again.
  libraryPage_->installEventFilter(this);
  // Emitted when the divider is dragged, not by setSizes, so the wanted width stays the user's
  // choice even while a narrow window forces the list smaller.
  connect(split_, &QSplitter::splitterMoved, this,
          [this] { wantedListWidth_ = split_->sizes().value(0, wantedListWidth_); });
}

void LibraryView::connectState() {
  connect(&navigation_, &NavigationState::pageChanged, this, &LibraryView::pageChanged);
  connect(&navigation_, &NavigationState::busyChanged, this, &LibraryView::busyChanged);
  connect(&navigation_, &NavigationState::panelChanged, this, &LibraryView::panelChanged);
  connect(&itemList_, &ItemListState::itemsChanged, this, &LibraryView::itemsChanged);
  connect(&itemList_, &ItemListState::filterChanged, this, [this] {
    // Typed text comes back here through the state, so the field and the rows also follow a search
    // changed elsewhere, such as one cleared from the detail column.
    list_->setFilter(itemList_.filter());
    rowsChanged();
  });
  connect(&itemList_, &ItemListState::selectionChanged, this, &LibraryView::selectionChanged);
  connect(&itemList_, &ItemListState::busyChanged, this, &LibraryView::busyChanged);
  connect(&itemList_, &ItemListState::searchFocusedChanged, this,
          [this] { list_->setSearchFocused(itemList_.searchFocused()); });
  connect(&sync_, &SyncStatusState::changed, this, &LibraryView::syncChanged);
  connect(&state_, &LibraryViewState::busyChanged, this, &LibraryView::busyChanged);
  connect(&state_, &LibraryViewState::deletionChanged, this, &LibraryView::deletionChanged);
  connect(&state_, &LibraryViewState::problemChanged, this, &LibraryView::problemChanged);

  connect(list_, &ItemListColumn::addRequested, &navigation_, &NavigationState::add);
  connect(list_, &ItemListColumn::newItemRequested, &navigation_, &NavigationState::create);
  connect(list_, &ItemListColumn::importRequested, &state_, &LibraryViewState::importFile);
  connect(list_, &ItemListColumn::reloadRequested, this, [this] { state_.refresh(); });
  connect(list_, &ItemListColumn::filterEdited, &itemList_, &ItemListState::setFilter);
  connect(list_, &ItemListColumn::searchFocusChanged, &itemList_, &ItemListState::setSearchFocused);
  connect(list_, &ItemListColumn::selectionChosen, this,
          [this](const QString& id) { itemList_.setSelection(id.toStdString()); });
  connect(list_, &ItemListColumn::editRequested, &navigation_, &NavigationState::edit);
  connect(list_, &ItemListColumn::revealRequested, &state_, &LibraryViewState::reveal);
  connect(list_, &ItemListColumn::deleteRequested, &state_, &LibraryViewState::requestDeletion);

  connect(detail_, &DetailColumn::clearSearchRequested, this, [this] { itemList_.setFilter(QString()); });
  connect(detail_, &DetailColumn::addRequested, &navigation_, &NavigationState::add);
  connect(detail_, &DetailColumn::importRequested, &state_, &LibraryViewState::importFile);
  connect(detail_, &DetailColumn::createRequested, this, [this] { navigation_.create(navigation_.kind()); });
  connect(detail_, &DetailColumn::agentsRequested, this, [this] { navigation_.navigate(Page::agents()); });

  connect(sidebar_, &Sidebar::pageRequested, &navigation_, &NavigationState::navigate);
  connect(sidebar_, &Sidebar::libraryFolderRequested, &state_, &LibraryViewState::openLibraryFolder);
  connect(sidebar_, &Sidebar::appearanceChosen, this, &LibraryView::appearanceChosen);
  connect(sidebar_, &Sidebar::updateRequested, this, [this] {
    // Tested again at the click, since the source may be null or busy by then.
    if (updates_ && updates_->canCheck()) updates_->checkForUpdates();
  });
}

// Null is allowed: the sidebar then gets no version and a disabled button.
void LibraryView::setUpdates(UpdateSource* updates) {
  updates_ = updates;
  updateUpdateButton();
}

void LibraryView::updatesChanged() { updateUpdateButton(); }

void LibraryView::setAppearance(kit::Appearance appearance) { sidebar_->setAppearance(appearance); }

// Reactions to the state.

void LibraryView::pageChanged() {
  const Page& page = navigation_.page();
  sidebar_->setPage(page);
  updateTitle();
  // The page waiting for an answer is looked at on every page signal, even when the page itself
  // stays the same, so this must come before the early return below.
  pendingChanged();
  if (shownPage_ && *shownPage_ == page) {
    // The kind follows the page in a second step: the rows follow the kind.
    if (page.kind() == navigation_.kind() && rowsKind_ != navigation_.kind()) rowsChanged();
    return;
  }
  // The first page appears without a fade, as there is nothing to change from.
  const bool first = !shownPage_;
  shownPage_ = page;
  if (std::optional<Kind> kind = page.kind()) {
    // Coming back to the library drops the integration screen; it is built anew on the next visit.
    dropScreen();
    list_->setKind(*kind);
    content_->setCurrentWidget(libraryPage_);
    // Until the state's kind has followed the page, the rows (and an item page) would be the old kind's.
    if (*kind == navigation_.kind()) rowsChanged();
  } else {
    showIntegration();
    content_->setCurrentWidget(integrationHost_);
  }
  if (!first) fadeIn();
}

void LibraryView::itemsChanged() {
  // A shared, constant copy: the list and the item page can go on reading it after the state has
  // replaced its own items.
  snapshot_ = std::make_shared<const std::vector<Item>>(itemList_.items());
  const std::vector<Item>& items = *snapshot_;
  sidebar_->setCounts(countOf(items, Kind::memories), countOf(items, Kind::skills), countOf(items, Kind::mcps));
  rowsChanged();
}

void LibraryView::rowsChanged() {
  // The state's visible items point into its own list, which the snapshot copies index for index.
  rows_.clear();
  // Remembered so that pageChanged can tell whether the rows still belong to an earlier kind.
  rowsKind_ = navigation_.kind();
  const Item* base = itemList_.items().data();
  // With different sizes the snapshot is not that of the current items, and the rows stay empty
  // rather than point past its end.
  if (snapshot_ && snapshot_->size() == itemList_.items().size()) {
    // The distance from the first item is the index: a pointer to the third item gives 2, which
    // names the same item in the snapshot.
    for (const Item* item : itemList_.visible()) rows_.push_back(static_cast<std::size_t>(item - base));
  }
  // The last argument tells a library without any items from a kind or search that merely shows
  // none.
  list_->setRows(snapshot_, rows_, itemList_.items().empty());
  selectionChanged();
}

// Searches the visible rows only, so a selection hidden by the search, or of another kind, gives
// null. The pointer leads into the snapshot and must not be kept beyond it.
const Item* LibraryView::selectedRow() const {
  const std::optional<std::string>& selection = itemList_.selection();
  if (!selection || !snapshot_) return nullptr;
  for (std::size_t row : rows_)
    if ((*snapshot_)[row].id() == *selection) return &(*snapshot_)[row];
  return nullptr;
}

void LibraryView::selectionChanged() {
  const Item* selected = selectedRow();
  // The list is told of a selection only when a row can show it; the state keeps the id either
  // way.
  list_->setSelection(selected ? std::optional<QString>(QString::fromStdString(selected->id())) : std::nullopt);
  showDetail();
}

void LibraryView::showDetail() {
  // The integration pages have no detail column to fill, though the handlers for busy and
  // selection still call this.
  if (!navigation_.page().kind()) return;
  const Item* selected = selectedRow();
  DetailInputs in;
  in.hasSelected = selected != nullptr;
  in.initialized = itemList_.initialized();
  in.loading = itemList_.loading();
  in.itemsEmpty = itemList_.items().empty();
  in.visibleEmpty = rows_.empty();
  in.filterEmpty = itemList_.filter().isEmpty();
  const DetailContent content = detailContent(in);
  if (content != DetailContent::itemPage) {
    // Forgotten together with the page, so that the next item shown is not compared with a stale
    // one.
    pageItem_.reset();
    detail_->show(content, navigation_.kind(), itemList_.loading());
    return;
  }
  // Relies on detailContent choosing the item page only when hasSelected is true. The item is
  // copied because the callbacks below outlive this call and perhaps the snapshot.
  const Item item = *selected;
  // Built on demand, since most calls find the right page already showing and need no inputs. The
  // callbacks hold the state objects and their own copy of the item, nothing local.
  auto inputs = [this, item] {
    ItemPageInputs in{state_.library(), item, snapshot_, {}, {}, {}, {}, {}};
    LibraryViewState* state = &state_;
    NavigationState* navigation = &navigation_;
    in.navigate = [state](const Item& memory) { state->followLink(memory); };
    in.edit = [navigation, item] { navigation->edit(item); };
    in.reveal = [state, item] { state->reveal(item); };
    in.remove = [state, item] { state->requestDeletion(item); };
    in.authenticate = [navigation] { navigation->authenticate(); };
    return in;
  };
  const QString id = QString::fromStdString(item.id());
  // A reload that brings a newer copy of the same item, or removes or changes a memory it links to or
  // from: the page takes them, or is built again.
  std::vector<Item> related = relatedMemories(item, *snapshot_);
  // Applies only to a page already open for this id; a change to another item is left to show
  // below.
  if (detail_->itemPage() && detail_->itemPageId() == id && pageItem_ &&
      (!sameContent(*pageItem_, item) || related != pageRelated_)) {
    // When the page cannot take the new inputs it is dropped, and show is then handed a function
    // that can build another.
    if (!screens_.updateItemPage(detail_->itemPage(), inputs())) detail_->dropItemPage();
  }
  // Stored after the comparison above, which needs the earlier values.
  pageItem_ = item;
  pageRelated_ = std::move(related);
  // The function refers to the local inputs, so it may be called only while show runs.
  detail_->show(content, navigation_.kind(), itemList_.loading(), id,
                [this, &inputs] { return screens_.itemPage(inputs(), detail_); });
}

void LibraryView::dropScreen() {
  // Hidden at once: the deletion waits for the event loop.
  if (screen_) {
    screen_->hide();
    screen_->deleteLater();
  }
  screen_ = nullptr;
}

void LibraryView::showIntegration() {
  dropScreen();
  const Page page = navigation_.page();
  LibraryViewState* state = &state_;
  NavigationState* navigation = &navigation_;
  SyncStatusState* sync = &sync_;
  const quillbay::Library library = state_.library();
  // Pairs the value as it is now with a setter, so a screen can report a change without knowing
  // the navigation.
  Binding<bool> working{navigation_.working(), [navigation](bool on) { navigation->setWorking(on); }};
  switch (page.which()) {
    case Page::Case::usage: screen_ = screens_.usage({library, itemList_.items()}, integrationHost_); break;
    case Page::Case::authentication:
      screen_ = screens_.authentication({library, itemList_.oauthServers(), working,
                                         [navigation](quillbay::Agent agent) { navigation->configure(agent); }},
                                        integrationHost_);
      break;
    case Page::Case::agents:
      screen_ = screens_.agents(
          {library,
           working,
           {navigation_.hasChanges(), [navigation](bool on) { navigation->setHasChanges(on); }},
           {navigation_.requestedAgent(),
            [navigation](std::optional<quillbay::Agent> agent) { navigation->setRequestedAgent(agent); }}},
          integrationHost_);
      break;
    case Page::Case::sync:
      screen_ = screens_.sync({library,
                               sync_.lastChecked(),
                               sync_.syncIssue(),
                               {sync_.automaticSync(), [sync](bool on) { sync->setAutomaticSync(on); }},
                               working,
                               [state] { state->didSync(); }},
                              integrationHost_);
      break;
    // The library has its own page in the stack and needs no screen here.
    case Page::Case::library: return;
  }
  // A null screen leaves the host's layout untouched.
  if (!screen_) return;
  screen_->setMaximumWidth(pageMaximumWidth);
  // Removes the layout's entries for the last screen and its stretch. Deleting an entry does not
  // delete its widget, which dropScreen has already seen to.
  auto* host = static_cast<QHBoxLayout*>(integrationHost_->layout());
  while (QLayoutItem* old = host->takeAt(0)) delete old;
  // The screen takes the free width up to its maximum of 924 pixels; what is left beyond that goes
  // to the empty stretch on its right.
  host->addWidget(screen_, 1);
  host->addStretch(0);
}

void LibraryView::fadeIn() { fade_->fadeIn(fadeStart); }

// Serves the busy signals of the navigation, the list and the view state alike, so it reads all
// three each time.
void LibraryView::busyChanged() {
  list_->setLoading(itemList_.loading());
  sidebar_->setWorking(navigation_.working());
  const bool importing = state_.importing();
  // Disables everything beneath the card; the card is a child of this view and not of the
  // splitter, so it stays enabled.
  root_->setEnabled(!importing);
  importCard_->setVisible(importing);
  if (importing) {
    // Raised above its siblings and centred at the moment it appears; resizeEvent keeps it centred
    // afterwards.
    importCard_->raise();
    importCard_->move((width() - importCard_->width()) / 2, (height() - importCard_->height()) / 2);
  }
  updateUpdateButton();
  // Loading is one of the inputs that decide what the detail shows.
  showDetail();
}

void LibraryView::syncChanged() {
  sidebar_->setSyncing(sync_.syncing());
  sidebar_->setSyncIssue(sync_.syncIssue());
  updateUpdateButton();
}

void LibraryView::updateUpdateButton() {
  const std::optional<QString> version = updates_ ? updates_->availableVersion() : std::nullopt;
  // The button works only when nothing else is under way: no sheet, sync, import or running work,
  // and no unapplied changes. The version is passed on regardless, so it can be shown while the
  // button is off. Handlers that change one of these conditions have to call this again.
  const bool enabled = updates_ && updates_->canCheck() && !navigation_.panel() && !sync_.syncing() &&
                       !state_.importing() && !navigation_.working() && !navigation_.hasChanges();
  sidebar_->setUpdate(version, enabled);
}

// Until this view is placed in a window, window() is the view itself; showEvent therefore sets the
// title once more.
void LibraryView::updateTitle() { window()->setWindowTitle(navigation_.page().title()); }

void LibraryView::applySplit() {
  const int width = libraryPage_->width();
  const LibrarySplit split = app::librarySplit(width);
  // The limits come before the sizes, because the splitter fits the sizes it is given to the
  // limits in force.
  list_->setMinimumWidth(split.list.minimum);
  list_->setMaximumWidth(split.list.maximum);
  // The detail's maximum is what the list's minimum leaves: left to the split, so the splitter's
  // own maximum never holds the page back while the window grows.
  detail_->setMinimumWidth(split.detail.minimum);
  const int list = listWidthWithin(split, width, wantedListWidth_);
  // The detail gets what the list and the divider leave: 900 pixels with a list of 300 give 900 -
  // 1 - 300 = 599. The wanted width itself is not changed here.
  split_->setSizes({list, std::max(0, width - split_->handleWidth() - list)});
}

bool LibraryView::eventFilter(QObject* watched, QEvent* event) {
  // Only observed, not consumed: the event goes on to the page as usual.
  if (watched == libraryPage_ && event->type() == QEvent::Resize) applySplit();
  return QWidget::eventFilter(watched, event);
}

void LibraryView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  importCard_->move((width() - importCard_->width()) / 2, (height() - importCard_->height()) / 2);
}

void LibraryView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  updateTitle();
}

// The sheet and the three dialogs.

void LibraryView::panelChanged() {
  updateUpdateButton();
  const std::optional<Panel>& panel = navigation_.panel();
  if (!panel) {
    // Closed by the state itself: no second "closed" for it.
    if (QDialog* sheet = sheet_) {
      // This clears the member and cuts off the finished handler, which would have deleted the
      // sheet, so the local pointer is needed to do it here.
      closeQuietly(sheet_, this);
      sheet->deleteLater();
    }
    return;
  }
  // An open sheet stays as it is when the panel signal comes again.
  if (sheet_) return;
  LibraryViewState* state = &state_;
  if (panel->which() == Panel::Case::editor) {
    // The editor case must carry a draft, as it is read without a test.
    sheet_ = screens_.editor({state_.library(), *panel->draft(), [state](const Item& saved) { state->didSave(saved); }},
                             window());
  } else {
    std::set<std::string> installed;
    // The names come in a temporary vector of their own, so they can be moved out of it.
    for (std::string& name : itemList_.installedNames(navigation_.kind())) installed.insert(std::move(name));
    sheet_ = screens_.marketplace({state_.library(), navigation_.kind(), std::move(installed),
                                   [state](const std::string& id) { state->added(id); }},
                                  window());
  }
  if (!sheet_) return;
  sheet_->setWindowModality(Qt::WindowModal);
  connect(sheet_, &QDialog::finished, this, [this] {
    QDialog* sheet = sheet_;
    // Cleared before the state hears of the closing: should that bring panelChanged back, it finds
    // no sheet to close a second time.
    sheet_ = nullptr;
    if (sheet) sheet->deleteLater();
    state_.sheetClosed();
  });
  sheet_->open();
}

void LibraryView::deletionChanged() {
  const std::optional<Item>& item = state_.deletion();
  if (!item) {
    closeQuietly(deletion_, this);
    return;
  }
  // One question at a time; the open box keeps the item it was asked about.
  if (deletion_) return;
  QMessageBox* box = alert(this, LibraryViewState::deletionTitle, LibraryViewState::deletionMessage(*item));
  QPushButton* move = box->addButton(LibraryViewState::deletionButton, QMessageBox::DestructiveRole);
  kit::styleAlertButtons(box, box->addButton(QMessageBox::Cancel));
  deletion_ = box;
  connect(box, &QDialog::finished, this, [this, box, move] {
    // Cleared first, because either answer below changes the state, which may call deletionChanged
    // again.
    deletion_ = nullptr;
    if (box->clickedButton() == move) {
      state_.confirmDeletion();
    } else {
      // Every way out but the delete button ends here, Escape included.
      state_.dismissDeletion();
    }
  });
  box->open();
}

void LibraryView::problemChanged() {
  const std::optional<QString>& problem = state_.problem();
  if (!problem) {
    closeQuietly(problem_, this);
    return;
  }
  if (problem_) {
    // A new problem replaces the sentence in the open box rather than stacking a second one on it.
    problem_->setInformativeText(*problem);
    kit::showPlain(problem_.data());
    return;
  }
  QMessageBox* box = alert(this, LibraryViewState::problemTitle, *problem);
  box->setIcon(QMessageBox::Warning);
  kit::styleAlertButtons(box, box->addButton("OK", QMessageBox::AcceptRole));
  problem_ = box;
  connect(box, &QDialog::finished, this, [this] {
    // With the member cleared first, the signal that follows from emptying the problem finds
    // nothing to close.
    problem_ = nullptr;
    state_.setProblem(std::nullopt);
  });
  box->open();
}

// Called from pageChanged, since a page held back until the user decides is announced by the same
// signal.
void LibraryView::pendingChanged() {
  const std::optional<Page>& pending = navigation_.pending();
  if (!pending) {
    closeQuietly(discard_, this);
    return;
  }
  // The question does not name the page asked for, so an open box still fits when another one is
  // requested.
  if (discard_) return;
  QMessageBox* box = alert(this, QString::fromUtf8("Descartar alterações de acesso?"),
                           QString::fromUtf8("As alterações ainda não foram aplicadas ao agente."));
  QPushButton* leave = box->addButton("Descartar e sair", QMessageBox::DestructiveRole);
  QPushButton* stay = box->addButton("Continuar editando", QMessageBox::RejectRole);
  // Staying is the button handed to the styling, as Cancel is in the deletion box.
  kit::styleAlertButtons(box, stay);
  discard_ = box;
  connect(box, &QDialog::finished, this, [this, box, leave] {
    discard_ = nullptr;
    // Changes are dropped only on this explicit choice; closing the box in any other way keeps
    // them and the current page.
    if (box->clickedButton() == leave) {
      navigation_.discardAndLeave();
    } else {
      navigation_.dismissDiscard();
    }
  });
  box->open();
}

}  // namespace quillbay::app
