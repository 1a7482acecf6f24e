/*
 * Builds the navigation column and keeps its rows in step with the state that the setters hand in.
 * Clicks leave as signals: a row sends its page through pageRequested, and the footer buttons and
 * the appearance chooser have signals of their own. Selection doesn't follow a click by itself; it
 * changes when setPage is called, which compares the given page with each row's. The rows live
 * inside a scroll area and the footer outside it, so disabling the list leaves the footer usable.
 * Symbols are pixmaps with their colour drawn in, which is why both classes redraw them in a
 * recolour method registered through look::onScheme.
 */
#include "app/window/Sidebar.h"

#include "app/kit/ActionStyle.h"
#include "app/kit/Artwork.h"
#include "app/kit/ChoiceBar.h"
#include "app/kit/Hairline.h"
#include "app/kit/PlainButton.h"
#include "app/kit/PlainText.h"
#include "app/kit/Spinner.h"
#include "app/kit/TextStyle.h"
#include "app/kit/TextTint.h"
#include "app/kit/Theme.h"
#include "app/window/Formats.h"
#include "app/window/KitBridge.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillbay::app {

using quillbay::Kind;

namespace {

constexpr int rowHeight = 34;
constexpr int rowSpacing = 9;
constexpr int rowPadding = 10;
constexpr int symbolWidth = 18;

// Lets the mouse through a label that lies on a button, so that hovering and clicking reach the
// button beneath. Without it the label would be the widget under the cursor. Returns its argument
// so that it can wrap a `new` expression.
QLabel* passive(QLabel* label) {
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

// A row reads as a button named by its page, with the selected state the list of pages gives it, and
// presses as a click does.
class SidebarRowAccessible : public QAccessibleWidget {
public:
  explicit SidebarRowAccessible(SidebarRow* row) : QAccessibleWidget(row, QAccessible::Button) {}
  // The cast holds because the constructor accepts nothing but a SidebarRow.
  SidebarRow* row() const { return static_cast<SidebarRow*>(widget()); }

  QString text(QAccessible::Text t) const override {
    // A name set with setAccessibleName wins; the page's title stands in while there is none. The
    // title has to be supplied here because the row's text sits in a child label and the button's
    // own text is never set.
    if (t == QAccessible::Name && row()->accessibleName().isEmpty()) return row()->page().title();
    if (t == QAccessible::Value) return row()->countText();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.selectable = true;
    // Read from the row at each query, so setSelected must store the new value before it announces
    // the change.
    state.selected = row()->isSelected();
    return state;
  }
  QStringList actionNames() const override {
    QStringList names;
    // Press is offered while the row is enabled; doAction tests again, since the row may have been
    // disabled after the names were read.
    if (row()->isEnabled()) names << pressAction();
    return names + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == pressAction()) {
      // click() emits clicked as the mouse would, so the request takes the same path to
      // pageRequested.
      if (row()->isEnabled()) row()->click();
      return;
    }
    QAccessibleWidget::doAction(action);
  }
};

// Qt asks the installed factories by class name. Null for any other class leaves the object to the
// remaining factories and to Qt's own interfaces.
QAccessibleInterface* sidebarFactory(const QString& className, QObject* object) {
  if (className == QLatin1String(SidebarRow::staticMetaObject.className()) && object && object->isWidgetType())
    return new SidebarRowAccessible(static_cast<SidebarRow*>(object));
  return nullptr;
}

}  // namespace

// Rows.

SidebarRow::SidebarRow(Page page, const QString& symbol, QWidget* parent)
    : QPushButton(parent), page_(std::move(page)), symbol_(symbol) {
  // A function-local static is initialised once, so the factory is installed when the first row is
  // built and not again for later ones. The comma expression is there to give that initialiser a
  // value.
  static const bool accessible = (QAccessible::installFactory(&sidebarFactory), true);
  Q_UNUSED(accessible);
  kit::SidebarStyle::apply(this, false);
  setFixedHeight(rowHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  // Tab reaches the row but a click doesn't focus it, so clicking a page leaves the keyboard focus
  // where it was.
  setFocusPolicy(Qt::TabFocus);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(rowPadding, 0, rowPadding, 0);
  row->setSpacing(rowSpacing);
  icon_ = passive(new QLabel(this));
  icon_->setFixedWidth(symbolWidth);
  icon_->setAlignment(Qt::AlignCenter);
  title_ = passive(new QLabel(page_.title(), this));
  title_->setFont(kit::textFont(kit::TextStyle::body));
  count_ = passive(new QLabel(this));
  QFont countFont = kit::textFont(kit::TextStyle::caption);
  count_->setFont(countFont);
  spinner_ = new kit::Spinner(kit::Spinner::Size::mini, this);
  spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
  spinner_->hide();
  row->addWidget(icon_);
  row->addWidget(title_);
  // The stretch takes the spare width, which keeps symbol and title at the left and pushes count
  // and spinner to the right edge.
  row->addStretch(1);
  row->addWidget(count_);
  row->addWidget(spinner_);
  count_->hide();
  look::onScheme(this, [this] { recolour(); });
}

// Does nothing when the value is unchanged, so setPage may call it on every row without sending
// needless accessibility events.
void SidebarRow::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  kit::SidebarStyle::setSelected(this, selected);
  QAccessible::State changed;
  // This state marks which property changed, not its new value. It is therefore true for
  // deselection as well, and assistive technology reads the actual value through state().
  changed.selected = true;
  QAccessibleStateChangeEvent event(this, changed);
  QAccessible::updateAccessibility(&event);
  // Selection decides both the symbol's colour and the title's weight, so both are set again.
  recolour();
}

void SidebarRow::setSymbol(const QString& symbol, bool accent) {
  symbol_ = symbol;
  accent_ = accent;
  recolour();
}

// No count gives an empty text, and an empty text hides the label. The same happens for a number
// that app::countText turns into an empty text.
void SidebarRow::setCount(std::optional<long long> count) {
  const QString text = count ? app::countText(*count) : QString();
  count_->setText(text);
  count_->setVisible(!text.isEmpty());
}

QString SidebarRow::countText() const { return count_->isVisible() ? count_->text() : QString(); }

void SidebarRow::setSpinning(bool spinning) { spinner_->setVisible(spinning); }

// isHidden looks at the spinner's own flag, so the answer is right even while the window isn't
// shown; isVisible would be false then.
bool SidebarRow::isSpinning() const { return !spinner_->isHidden(); }

void SidebarRow::recolour() {
  // The symbol takes the action colour for either of two reasons, selection or accent. A row with
  // an accent thus keeps that colour when it is deselected.
  icon_->setPixmap(look::symbol(symbol_, 16, selected_ || accent_ ? kit::Color::actionInk() : kit::Color::muted()));
  QFont titleFont = kit::textFont(kit::TextStyle::body, selected_ ? QFont::DemiBold : QFont::Normal);
  title_->setFont(titleFont);
  kit::setTextColour(title_, kit::Color::ink());
  kit::setTextColour(count_, kit::Color::muted());
}

// The sidebar.

Sidebar::Sidebar(const QString& libraryFolder, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  // The list follows the viewport's width, so it needs no horizontal scroll bar; it scrolls
  // vertically when the rows don't fit.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  // Created without a parent: setWidget below hands it to the scroll area, which then owns it. It
  // must exist before the first sectionTitle or addRow call, as both use it as the parent.
  list_ = new QWidget;
  list_->setAutoFillBackground(false);
  auto* rows = new QVBoxLayout(list_);
  rows->setContentsMargins(12, 0, 12, 0);
  rows->setSpacing(3);

  // Brand header.
  auto* brand = new QHBoxLayout;
  brand->setContentsMargins(6, 12, 6, 12);
  brand->setSpacing(8);
  auto* mark = new kit::BrandMark(32, list_);
  auto* name = new QLabel("Quillbay", list_);
  kit::tintText(name, &kit::Color::ink);
  QFont nameFont = kit::textFont(kit::TextStyle::body, QFont::DemiBold);
  nameFont.setPixelSize(16);
  nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
  name->setFont(nameFont);
  brand->addWidget(mark);
  brand->addWidget(name);
  brand->addStretch(1);
  rows->addLayout(brand);

  // Creates a row, wires its click and records it in rows_, which setPage and row() search. The
  // pointers there don't own the rows; list_ does. The click handler captures the page by value
  // because it outlives this call.
  auto addRow = [this, rows](Page page, const char* symbol) {
    auto* row = new SidebarRow(page, symbol, list_);
    row->setToolTip(page.title());
    connect(row, &QPushButton::clicked, this, [this, page] { emit pageRequested(page); });
    rows->addWidget(row);
    rows_.push_back(row);
    return row;
  };
  rows->addWidget(sectionTitle("Biblioteca"));
  addRow(Page::library(Kind::memories), "note.text");
  addRow(Page::library(Kind::skills), "square.stack.3d.up");
  addRow(Page::library(Kind::mcps), "powerplug");
  rows->addWidget(sectionTitle("Integrações"));
  addRow(Page::usage(), "chart.xyaxis.line");
  addRow(Page::authentication(), "person.badge.key");
  addRow(Page::agents(), "person.2");
  // Kept apart because setSyncing and setSyncIssue change this row alone.
  syncRow_ = addRow(Page::sync(), "arrow.triangle.2.circlepath");
  rows->addStretch(1);
  // Called once the list has its layout and rows, as QScrollArea requires the layout to be in
  // place before the widget is set.
  scroll->setWidget(list_);
  column->addWidget(scroll, 1);

  // Footer, outside the scroll area so it stays at the bottom.
  auto* footer = new QVBoxLayout;
  footer->setContentsMargins(16, 16, 16, 16);
  footer->setSpacing(12);

  update_ = new QPushButton(this);
  kit::primaryActionStyle(update_);
  update_->setToolTip("Revisar a atualização do Quillbay antes de instalar");
  update_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  update_->setFont(kit::textFont(kit::TextStyle::callout, QFont::DemiBold));
  // Stays hidden until setUpdate is given a version.
  update_->hide();
  connect(update_, &QPushButton::clicked, this, &Sidebar::updateRequested);
  footer->addWidget(update_);

  library_ = new kit::PlainButton(this);
  library_->setToolTip(kit::plainToolTip(QString::fromUtf8("Mostrar no gerenciador de arquivos — ") + libraryFolder));
  // The visible caption is a child label, so the button needs a name of its own for assistive
  // technology.
  library_->setAccessibleName("Biblioteca local");
  library_->setFixedHeight(22);
  auto* libraryRow = new QHBoxLayout(library_);
  libraryRow->setContentsMargins(0, 0, 0, 0);
  libraryRow->setSpacing(8);
  libraryIcon_ = passive(new QLabel(library_));
  auto* libraryText = passive(new QLabel("Biblioteca local", library_));
  libraryText->setFont(kit::textFont(kit::TextStyle::body));
  kit::tintText(libraryText, &kit::Color::ink);
  libraryArrow_ = passive(new QLabel(library_));
  libraryRow->addWidget(libraryIcon_);
  libraryRow->addWidget(libraryText);
  libraryRow->addStretch(1);
  libraryRow->addWidget(libraryArrow_);
  connect(library_, &QAbstractButton::clicked, this, &Sidebar::libraryFolderRequested);
  footer->addWidget(library_);

  footer->addWidget(new kit::Hairline(Qt::Horizontal, this));

  auto* appearanceRow = new QHBoxLayout;
  appearanceRow->setSpacing(2);
  appearanceLabel_ = new QLabel("Aparência", this);
  appearanceLabel_->setFont(kit::textFont(kit::TextStyle::callout));
  appearanceRow->addWidget(appearanceLabel_);
  appearanceRow->addStretch(1);
  appearanceRow->addSpacing(4);
  // Each segment carries the raw form of its appearance as its value. The handler below turns it
  // back with fromRaw, so both ends must use the same pair of functions. The segments stand in the
  // order of allCases().
  QList<kit::ChoiceBar::Segment> segments;
  for (kit::Appearance value : kit::appearance::allCases()) {
    // There is no default branch, so a compiler that checks switches over enumerations can point
    // here when a value is added.
    switch (value) {
      case kit::Appearance::light: segments.append({kit::appearance::raw(value), {}, "sun.max", "Claro"}); break;
      case kit::Appearance::dark: segments.append({kit::appearance::raw(value), {}, "moon", "Escuro"}); break;
      case kit::Appearance::system:
        segments.append({kit::appearance::raw(value), {}, "desktopcomputer", "Sistema"});
        break;
    }
  }
  chooser_ = new kit::ChoiceBar(segments, this);
  chooser_->setAccessibleName("Aparência");
  connect(chooser_, &kit::ChoiceBar::selectionChanged, this, [this](const QVariant& value) {
    // A value that fromRaw doesn't recognise is dropped: the stored appearance stays and nothing
    // is emitted.
    if (std::optional<kit::Appearance> chosen = kit::appearance::fromRaw(value.toString())) {
      appearance_ = *chosen;
      emit appearanceChosen(*chosen);
    }
  });
  appearanceRow->addWidget(chooser_);
  footer->addLayout(appearanceRow);
  column->addLayout(footer);

  // Initial selection. setPage emits nothing, so pageRequested isn't sent for the starting page.
  setPage(Page::library(Kind::memories));
  setAppearance(kit::Appearance::system);
  look::onScheme(this, [this] { recolour(); });
}

// Records the label in sectionTitles_ so that recolour() can reach it. The caller still has to add
// it to the layout.
QWidget* Sidebar::sectionTitle(const QString& title) {
  auto* label = new QLabel(title, list_);
  label->setFont(kit::textFont(kit::TextStyle::caption, QFont::DemiBold));
  label->setContentsMargins(10, 14, 0, 4);
  sectionTitles_.push_back(label);
  return label;
}

// Null when no row has this page, so callers must check unless they know that the constructor
// added it.
SidebarRow* Sidebar::row(const Page& page) const {
  for (SidebarRow* row : rows_)
    if (row->page() == page) return row;
  return nullptr;
}

void Sidebar::setPage(const Page& page) {
  // Going from memories to usage changes two of the seven rows; the other five return early in
  // setSelected. A page that equals no row's page leaves all of them deselected.
  for (SidebarRow* row : rows_) row->setSelected(row->page() == page);
}

void Sidebar::setCounts(long long memories, long long skills, long long servers) {
  // row() is used without a null check because the constructor adds these three pages. Removing
  // one there means removing its line here.
  row(Page::library(Kind::memories))->setCount(memories);
  row(Page::library(Kind::skills))->setCount(skills);
  row(Page::library(Kind::mcps))->setCount(servers);
}

// Disabling the list disables its rows with it. Qt remembers a row that was disabled on its own,
// so the synchronisation row stays disabled after setWorking(false) if setSyncing(true) is still
// in force.
void Sidebar::setWorking(bool working) { list_->setEnabled(!working); }

void Sidebar::setSyncing(bool syncing) {
  syncing_ = syncing;
  syncRow_->setEnabled(!syncing);
  syncRow_->setSpinning(syncing);
}

void Sidebar::setSyncIssue(const std::optional<QString>& issue) {
  syncIssue_ = issue;
  // An issue swaps in the warning symbol with the accent colour and puts its text in the tooltip;
  // nullopt restores the usual symbol, colour and title.
  syncRow_->setSymbol(issue ? "exclamationmark.triangle" : "arrow.triangle.2.circlepath", issue.has_value());
  syncRow_->setToolTip(issue ? kit::plainToolTip(*issue) : Page::sync().title());
}

void Sidebar::setAppearance(kit::Appearance appearance) {
  appearance_ = appearance;
  chooser_->setSelection(kit::appearance::raw(appearance));
}

void Sidebar::setUpdate(const std::optional<QString>& version, bool enabled) {
  update_->setVisible(version.has_value());
  // Without a version the previous caption stays, unseen because the button is hidden.
  if (version) update_->setText("Atualizar para " + kit::plainMenuText(*version));
  update_->setEnabled(enabled);
}

void Sidebar::recolour() {
  // Runs over whatever sectionTitle has recorded, so a new section needs no change here.
  for (QLabel* title : sectionTitles_) kit::setTextColour(title, kit::Color::muted());
  kit::setTextColour(appearanceLabel_, kit::Color::muted());
  libraryIcon_->setPixmap(look::symbol("folder", 16, kit::Color::actionInk()));
  libraryArrow_->setPixmap(look::symbol("arrow.up.right", 11, kit::Color::muted()));
  update_->setIcon(look::symbolIcon("arrow.down.circle.fill", 16, kit::Color::onAction()));
  update();
}

void Sidebar::paintEvent(QPaintEvent*) {
  // The sidebar column draws on the window's paper, a shade apart from the list's surface.
  QPainter painter(this);
  painter.fillRect(rect(), kit::Color::paper());
}

}  // namespace quillbay::app
