#include "app/window/ItemListColumn.h"

#include "app/support/Strings.h"

#include "app/kit/Hairline.h"
#include "app/kit/MenuActionButton.h"
#include "app/window/ItemListModel.h"
#include "app/window/ItemRowDelegate.h"
#include "app/window/KitBridge.h"
#include "app/window/SearchField.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillbay::app {

using quillbay::Item;
using quillbay::Kind;

namespace {

constexpr int headerHeight = 62;
constexpr int headerPadding = 12;
constexpr int headerSpacing = 6;

struct KindTexts {
  const char* addLabel;
  const char* addAccessible;
};

KindTexts textsFor(Kind kind) {
  switch (kind) {
    case Kind::memories: return {"Criar", "Nova memória"};
    case Kind::skills: return {"Adicionar", "Adicionar skills"};
    case Kind::mcps: return {"Adicionar", "Adicionar MCP"};
  }
  // Reached only for a value that no case names; the texts for memories then stand in.
  return {"Criar", "Nova memória"};
}

// One line of the add button's menu; its texts are string literals, so the pointers stay valid for
// the whole run.
struct NewEntry {
  Kind kind;
  const char* label;
  const char* symbol;
};
constexpr NewEntry newEntries[] = {
    {Kind::memories, "Nova memória", "note.text"},
    {Kind::skills, "Nova skill", "square.stack.3d.up"},
    {Kind::mcps, "Novo servidor MCP", "powerplug"},
};

// In icon-only style the label is not drawn, but it still names the button for assistive tools.
// The icon is set later, in updateIcons.
QToolButton* iconButton(QWidget* parent, const QString& label, const QString& tooltip) {
  auto* button = new QToolButton(parent);
  button->setText(label);
  button->setAccessibleName(label);
  button->setToolTip(tooltip);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setAutoRaise(true);
  button->setIconSize({18, 18});
  button->setFixedSize(30, 28);
  return button;
}

}  // namespace

void ItemListView::mousePressEvent(QMouseEvent* event) {
  // The context menu acts on the clicked row; the selection stays where it is.
  if (event->button() == Qt::RightButton) {
    // Leaving out the base class call keeps QListView from making the clicked row current; the
    // menu comes from a separate context menu event.
    event->accept();
    return;
  }
  QListView::mousePressEvent(event);
}

ItemListColumn::ItemListColumn(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Header.
  header_ = new QWidget(this);
  header_->setFixedHeight(headerHeight);
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(headerPadding, 0, headerPadding, 0);
  row->setSpacing(headerSpacing);

  auto* add = new kit::MenuActionButton(header_);
  add->setSymbol("plus");
  add_ = add;
  addMenu_ = new QMenu(add_);
  for (const NewEntry& entry : newEntries) {
    QAction* action = addMenu_->addAction(entry.label);
    action->setData(entry.symbol);
    const Kind kind = entry.kind;
    connect(action, &QAction::triggered, this, [this, kind] { emit newItemRequested(kind); });
  }
  add_->setMenu(addMenu_);
  connect(add_, &QToolButton::clicked, this, [this] { emit addRequested(); });

  import_ = iconButton(header_, "Importar", "Importar (Ctrl+O)");
  connect(import_, &QToolButton::clicked, this, [this] { emit importRequested(); });
  reload_ = iconButton(header_, "Atualizar", "Atualizar biblioteca (Ctrl+R)");
  connect(reload_, &QToolButton::clicked, this, [this] { emit reloadRequested(); });

  row->addWidget(add_);
  row->addStretch(1);
  row->addWidget(import_);
  row->addWidget(reload_);
  column->addWidget(header_);
  column->addWidget(new kit::Hairline(Qt::Horizontal, this));

  // Search field.
  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(12, 12, 12, 6);
  search_ = new SearchField(this);
  searchRow->addWidget(search_);
  column->addLayout(searchRow);
  connect(search_, &SearchField::textEdited, this, [this](const QString& text) {
    filter_ = text;
    emit filterEdited(text);
  });
  connect(search_, &SearchField::focusedChanged, this, &ItemListColumn::searchFocusChanged);

  // Results, with the notice and the spinner centred over them.
  auto* results = new QGridLayout;
  results->setContentsMargins(0, 0, 0, 0);
  list_ = new ItemListView(this);
  model_ = new ItemListModel(this);
  delegate_ = new ItemRowDelegate(this);
  list_->setModel(model_);
  list_->setItemDelegate(delegate_);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setUniformItemSizes(false);
  list_->setMouseTracking(true);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->viewport()->setAutoFillBackground(false);
  list_->setAutoFillBackground(false);
  QPalette listColours = list_->palette();
  listColours.setColor(QPalette::Base, Qt::transparent);
  list_->setPalette(listColours);
  list_->setSpacing(0);
  list_->setContentsMargins(0, 4, 0, 4);
  connect(list_, &QListView::customContextMenuRequested, this, &ItemListColumn::showRowMenu);
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
    if (applying_ || !current.isValid()) return;
    emit selectionChosen(current.data(ItemListModel::IdRole).toString());
  });
  // Assistive technology selects a row without making it current; a click makes it current first.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected) {
            const QModelIndexList rows = selected.indexes();
            if (applying_ || rows.size() != 1 || rows.front() == list_->currentIndex()) return;
            list_->selectionModel()->setCurrentIndex(rows.front(), QItemSelectionModel::NoUpdate);
          });

  notice_ = new QLabel(this);
  notice_->setAttribute(Qt::WA_TransparentForMouseEvents);
  notice_->setAlignment(Qt::AlignCenter);
  spinner_ = look::spinner(this, 16);
  spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
  results->addWidget(list_, 0, 0);
  results->addWidget(notice_, 0, 0, Qt::AlignCenter);
  results->addWidget(spinner_, 0, 0, Qt::AlignCenter);
  column->addLayout(results, 1);

  // Shortcuts: the first three do nothing while the header is disabled (a reload runs).
  auto bind = [this](const char* keys, auto action) {
    auto* shortcut = new QShortcut(QKeySequence(keys), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, action);
  };
  bind("Ctrl+N", [this] {
    if (!loading_) emit addRequested();
  });
  bind("Ctrl+O", [this] {
    if (!loading_) emit importRequested();
  });
  bind("Ctrl+R", [this] {
    if (!loading_) emit reloadRequested();
  });
  bind("Ctrl+F", [this] { search_->setFocused(true); });

  setKind(Kind::memories);
  look::onScheme(this, [this] { updateIcons(); });
  updateNotice();
}

// Changes texts only; rows, selection and filter arrive through their own setters.
void ItemListColumn::setKind(Kind kind) {
  kind_ = kind;
  const KindTexts texts = textsFor(kind);
  add_->setText(texts.addLabel);
  add_->setAccessibleName(texts.addAccessible);
  add_->setToolTip(QString::fromUtf8(texts.addAccessible) + " (Ctrl+N)");
  search_->setPlaceholder("Buscar em " + qt(quillbay::title(kind)));
}

// The items come by shared pointer and both arguments are moved on to the model, so no Item is
// copied here.
void ItemListColumn::setRows(std::shared_ptr<const std::vector<Item>> all, std::vector<std::size_t> rows,
                             bool libraryEmpty) {
  // Kept apart from the row count, because the list can also be empty just through the filter
  // while the library has items.
  libraryEmpty_ = libraryEmpty;
  // New rows can move or clear the view's current index; the flag keeps that from going out as
  // selectionChosen.
  applying_ = true;
  model_->setRows(std::move(all), std::move(rows));
  applying_ = false;
  updateNotice();
}

// Takes the same steps as setRows for a caller that hands over the visible items themselves.
void ItemListColumn::setItems(std::vector<Item> visible, bool libraryEmpty) {
  libraryEmpty_ = libraryEmpty;
  applying_ = true;
  model_->setItems(std::move(visible));
  applying_ = false;
  updateNotice();
}

void ItemListColumn::setSelection(const std::optional<QString>& id) {
  const int row = id ? model_->row(*id) : -1;
  const QModelIndex target = model_->index(row, 0);
  applying_ = true;
  if (!target.isValid()) {
    // Without an id the row is -1, which gives an invalid index; clear then drops the current row
    // as well as the selection.
    list_->selectionModel()->clear();
  } else if (list_->currentIndex() != target || !list_->selectionModel()->isSelected(target)) {
    // Skipped when the row is already current and selected, so repeating the call does not scroll
    // the list away from where the user left it. Both are tested because a row can be current
    // without being selected.
    list_->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    list_->scrollTo(target);
  }
  applying_ = false;
}

// The filter text does not filter rows in this class; it only chooses the notice's wording. The
// owner passes the matching rows separately.
void ItemListColumn::setFilter(const QString& filter) {
  filter_ = filter;
  search_->setText(filter);
  updateNotice();
}

void ItemListColumn::setSearchFocused(bool focused) { search_->setFocused(focused); }

void ItemListColumn::setLoading(bool loading) {
  loading_ = loading;
  // Disabling the header disables its add, import and reload buttons with it, while the search
  // field and the list stay active.
  header_->setEnabled(!loading);
  updateNotice();
}

void ItemListColumn::updateNotice() {
  // A reload over an empty library shows the spinner and hides the notice. Once it ends without
  // rows, "Nenhum item" appears, or "Nenhum resultado" if the filter has text. A reload over a
  // library with items shows no spinner.
  const bool spinning = loading_ && libraryEmpty_;
  spinner_->setVisible(spinning);
  if (!spinning && model_->rowCount() == 0) {
    notice_->setText(filter_.isEmpty() ? "Nenhum item" : "Nenhum resultado");
    notice_->setVisible(true);
  } else {
    notice_->setVisible(false);
  }
}

void ItemListColumn::updateIcons() {
  import_->setIcon(look::symbolIcon("square.and.arrow.down", 18, kit::Color::ink()));
  reload_->setIcon(look::symbolIcon("arrow.clockwise", 18, kit::Color::ink()));
  for (QAction* action : addMenu_->actions())
    action->setIcon(look::symbolIcon(action->data().toString(), 16, kit::Color::ink()));
  QPalette colours = notice_->palette();
  colours.setColor(QPalette::WindowText, kit::Color::muted());
  notice_->setPalette(colours);
  QFont font;
  font.setPixelSize(13);
  notice_->setFont(font);
  update();
}

void ItemListColumn::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kit::Color::surface());
}

QMenu* ItemListColumn::rowMenu(const Item& item) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* edit = menu->addAction(look::symbolIcon("pencil", 16, kit::Color::ink()), "Editar");
  QAction* reveal =
      menu->addAction(look::symbolIcon("folder", 16, kit::Color::ink()), "Mostrar no gerenciador de arquivos");
  menu->addSeparator();
  QAction* remove = menu->addAction(look::symbolIcon("trash", 16, kit::Color::red()), "Excluir…");
  // The row's own item, copied: the list may change while the menu is open.
  connect(edit, &QAction::triggered, this, [this, item] { emit editRequested(item); });
  connect(reveal, &QAction::triggered, this, [this, item] { emit revealRequested(item); });
  connect(remove, &QAction::triggered, this, [this, item] { emit deleteRequested(item); });
  return menu;
}

void ItemListColumn::showRowMenu(const QPoint& position) {
  // The position is relative to the viewport, as in the mapping to the screen below. A point
  // outside the rows gives an invalid index and no menu.
  const QModelIndex index = list_->indexAt(position);
  const Item* item = model_->item(index.row());
  if (!index.isValid() || !item) return;
  // popup returns at once instead of waiting for a choice, so the menu outlives this call.
  rowMenu(*item)->popup(list_->viewport()->mapToGlobal(position));
}

}  // namespace quillbay::app
