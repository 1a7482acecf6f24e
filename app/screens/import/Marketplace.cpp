/*
 * Shows the import dialog as a view over one MarketplaceState and keeps the two in step. Typing,
 * ticking and clicking call setters and actions of the state; its `changed` signal runs refresh(),
 * which copies the state back into the widgets. Those writes back are guarded, so they do not
 * return to the state as fresh edits. The constructor must have built the three pages and the
 * footer before the first refresh(), which touches widgets from all of them. Catalog cards and
 * repository choices are rebuilt when their source differs, otherwise the existing rows stay.
 * Closing ends in done(), which cancels a fetch, while reject() and closeEvent() hold the dialog
 * open during a save.
 */
#include "app/screens/import/Marketplace.h"

#include "app/kit/Kit.h"
#include "app/kit/PlainText.h"
#include "app/kit/SchemeChange.h"
#include "app/kit/SpacedText.h"
#include "app/kit/SymbolGlyph.h"
#include "app/kit/Text.h"
#include "app/screens/import/SheetParts.h"
#include "core/store/RepositoryImport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

namespace quillbay::app {

using Tab = MarketplaceState::Tab;

namespace {

// Without a colour the label keeps the palette's text colour. The format is fixed to plain text
// because titles, descriptions and names come from data: Qt's automatic detection would otherwise
// render a text such as "<b>x</b>" as markup.
QLabel* label(const QString& text, const QFont& font, ColourOf colour = nullptr) {
  auto* result = new QLabel(text);
  result->setFont(font);
  result->setTextFormat(Qt::PlainText);
  if (colour) kit::tintText(result, colour);
  return result;
}

// The sheet's symbols sit in a box a quarter larger than the glyph and fade with their row when disabled.
kit::SymbolGlyph* importGlyph(const QString& symbol, qreal pixelSize, ColourOf colour) {
  auto* glyph = new kit::SymbolGlyph(symbol, pixelSize, colour);
  // Rounded up to whole pixels: a glyph of 14 gives 17.5 and so a side of 18, one of 36 gives
  // exactly 45.
  glyph->setSide(qCeil(pixelSize * 1.25));
  glyph->setFadesWhenDisabled(true);
  return glyph;
}

// Text fields of the sheet: rounded border, large (the height of the action buttons), no correction.
QLineEdit* field(const QString& placeholder) {
  auto* edit = new QLineEdit;
  edit->setPlaceholderText(placeholder);
  // The placeholder doubles as the accessible name. Callers whose placeholder is an example or a
  // remark set a proper name afterwards.
  edit->setAccessibleName(placeholder);
  edit->setMinimumHeight(30);
  edit->setTextMargins(6, 0, 6, 0);
  edit->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
  return edit;
}

// Wraps `inner` in a frameless scroll area that lets the surface behind show through. The area
// takes ownership of `inner` and, being resizable, stretches it to the viewport when there is room
// to spare.
QScrollArea* scroller(QWidget* inner) {
  auto* area = new QScrollArea;
  area->setWidget(inner);
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->viewport()->setAutoFillBackground(false);
  // This has to follow setWidget(), which switches the inner widget's background filling on. Set
  // earlier, it would be undone and an opaque block would cover the card.
  inner->setAutoFillBackground(false);
  return area;
}

// Writing an equal text is skipped because QLineEdit::setText moves the cursor to the end and
// clears the undo history. refresh() runs while the user types, so an unconditional write would
// throw the cursor out of the middle of a word.
void setText(QLineEdit* edit, const QString& text) {
  if (edit->text() != text) edit->setText(text);
}

// A field bound to one text of the state: what is typed, or set through assistive technology, goes to
// `set`; the sheet's own setText brings back the state's text and is no edit.
void follow(QLineEdit* edit, MarketplaceState* state, const QString& (MarketplaceState::*get)() const,
            void (MarketplaceState::*set)(const QString&)) {
  // Comparing with the state's text ends the round trip: when refresh() writes "pdf" into a field,
  // the state already holds "pdf" and the setter is not called again. The state is the
  // connection's context, so the connection ends with it.
  QObject::connect(edit, &QLineEdit::textChanged, state, [state, get, set](const QString& text) {
    if (text != (state->*get)()) (state->*set)(text);
  });
}

QPushButton* actionButton(const QString& text, bool prominent) {
  auto* button = new QPushButton(text);
  kit::ActionStyle::apply(button, prominent);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Return in a text field
  // would then click one of them. Turning it off leaves Return in the repository field to its own
  // search connection.
  button->setAutoDefault(false);
  return button;
}

// One catalog row on its card.
QWidget* catalogRow(const Listing& row, MarketplaceState& state) {
  auto* card = new kit::RaisedSurface(12);
  auto* layout = new QHBoxLayout(card);
  layout->setContentsMargins(14, 14, 14, 14);
  layout->setSpacing(14);

  // A brand icon is looked up for servers alone; skills, and servers whose source matches no
  // provider, get the row's own symbol on a tile instead.
  std::optional<kit::Provider> brand = state.skills() ? std::nullopt : kit::provider::server(row.source);
  if (brand) layout->addWidget(new kit::ProviderIcon(brand, 40), 0, Qt::AlignVCenter);
  else layout->addWidget(new SymbolTile(row.symbol), 0, Qt::AlignVCenter);

  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  column->addWidget(label(row.title, kit::textFont(kit::TextStyle::headline)));
  auto* description = label(row.description, kit::textFont(kit::TextStyle::body), kit::Color::muted);
  description->setWordWrap(true);
  column->addWidget(description);
  if (state.skills()) {
    auto* link = new LinkButton(row.source, kit::textFont(kit::TextStyle::callout));
    link->setToolTip(QStringLiteral("Ver todas as skills deste repositório"));
    // The listing is captured by value: refreshCatalog() passes elements of a local list, which is
    // gone by the time the link is clicked. The same holds for the add button below.
    QObject::connect(link, &QPushButton::clicked, &state, [&state, row] { state.browse(row); });
    column->addWidget(link, 0, Qt::AlignLeft);
  } else {
    column->addWidget(label(row.source, kit::monospaced(kit::TextStyle::caption), kit::Color::muted));
  }
  layout->addLayout(column, 1);

  // Whether the card shows the mark or the button is settled here, when it is built; a card that
  // refreshCatalog() keeps is not checked again.
  if (state.isInstalled(row.id.toStdString())) {
    auto* mark = new QHBoxLayout;
    mark->setSpacing(4);
    mark->addWidget(importGlyph(QStringLiteral("checkmark.circle"), 14, kit::Color::connected));
    mark->addWidget(label(QStringLiteral("Na biblioteca"), kit::textFont(kit::TextStyle::body), kit::Color::connected));
    layout->addLayout(mark);
  } else {
    auto* add = actionButton(QStringLiteral("Adicionar"), false);
    // The visible text is the same on each card, so the title is added to let assistive technology
    // tell the buttons apart.
    add->setAccessibleName(QStringLiteral("Adicionar ") + row.title);
    QObject::connect(add, &QPushButton::clicked, &state, [&state, row] { state.addRow(row); });
    layout->addWidget(add, 0, Qt::AlignVCenter);
  }
  return card;
}

}  // namespace

// One choice of the fetched repository: a checkbox whose label is the name, the detail and, for a
// server, its configuration behind a disclosure.
class ChoiceRow : public QWidget {
public:
  // `choice` is read during construction and not kept; afterwards the row knows its entry by
  // `index`. A choice already installed gets a disabled checkbox and a mark beside its name.
  ChoiceRow(int index, const ImportChoice& choice, MarketplaceState& state) : index_(index), state_(state) {
    const bool installed = state.isInstalled(choice.name());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    box_ = new QCheckBox;
    // Fusion draws the box's outline from the window colour, which is lost on the dark paper.
    auto outline = [box = box_] {
      QPalette palette = box->palette();
      palette.setColor(QPalette::Window, kit::Color::muted());
      box->setPalette(palette);
    };
    outline();
    // The palette stores a resolved colour, not a reference to the scheme, so the outline is set
    // once now and again on each scheme change.
    kit::onSchemeChange(box_, outline);
    box_->setEnabled(!installed);
    box_->setAccessibleName(QString::fromStdString(choice.name()));
    // A click and assistive technology's toggle both come as toggled; the page's own ticking does not count.
    connect(box_, &QCheckBox::toggled, this, [this](bool on) {
      if (!quiet_) state_.setTicked(index_, on);
    });
    row->addWidget(box_, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    title->addWidget(label(QString::fromStdString(choice.name()), kit::textFont(kit::TextStyle::headline)));
    if (installed)
      title->addWidget(
          label(QStringLiteral("Na biblioteca"), kit::textFont(kit::TextStyle::caption), kit::Color::connected), 0,
          Qt::AlignBaseline);
    title->addStretch(1);
    column->addLayout(title);
    const QString detail = QString::fromStdString(choice.detail());
    // The clamp argument is 2 for skills and 0 for servers. The tooltip carries the whole detail,
    // so a shortened description can still be read.
    auto* text = new ClampedLabel(detail, state.skills() ? 2 : 0);
    text->setFont(kit::textFont(kit::TextStyle::body));
    text->setToolTip(kit::plainToolTip(detail));
    kit::tintText(text, kit::Color::muted);
    column->addWidget(text);
    if (const ServerDefinition* server = choice.server()) {
      auto* disclosure = new QToolButton;
      disclosure->setText(QStringLiteral("Ver configuração"));
      disclosure->setCheckable(true);
      disclosure->setAutoRaise(true);
      disclosure->setArrowType(Qt::RightArrow);
      disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
      disclosure->setFont(kit::textFont(kit::TextStyle::body));
      auto* json = label(QString::fromStdString(server->json()).trimmed(), kit::monospaced(kit::TextStyle::caption));
      json->setTextInteractionFlags(Qt::TextSelectableByMouse);
      // Hidden explicitly before it joins the layout: Qt keeps an explicitly hidden child hidden
      // when its parent is shown, so the configuration stays folded until the disclosure is
      // toggled.
      json->setVisible(false);
      connect(disclosure, &QToolButton::toggled, json, [disclosure, json](bool open) {
        disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        json->setVisible(open);
      });
      column->addWidget(disclosure, 0, Qt::AlignLeft);
      column->addWidget(json);
    }
    row->addLayout(column, 1);
    outer->addLayout(row);
    outer->addWidget(new kit::Hairline);
  }

  int index() const { return index_; }
  // Brings the checkbox in line with the state. `quiet_` is raised for the duration, so the
  // `toggled` signal from setChecked() is not reported back as a user's choice; the rollback
  // restores the old value on leaving the scope.
  void setTicked(bool ticked) {
    QScopedValueRollback quiet(quiet_, true);
    if (box_->isChecked() != ticked) box_->setChecked(ticked);
  }

protected:
  // The whole label toggles, as a checkbox's label does.
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Releasing outside the row cancels the click, as on a button. The toggle goes through
    // click(), so it arrives by the same `toggled` connection as a click on the box itself; the
    // enabled check keeps installed choices untouched.
    if (event->button() == Qt::LeftButton && box_->isEnabled() && rect().contains(event->position().toPoint()))
      box_->click();
  }

private:
  // Position in the repository's full list of choices, not among the rows currently visible. The
  // state's ticked and visible sets use the same numbering, so filtering does not shift it.
  int index_;
  MarketplaceState& state_;
  QCheckBox* box_;
  bool quiet_ = false;
};

// The state is created as a child of the dialog and lives as long as it does. `tasks` is taken by
// reference and handed on to the state. Widgets made without a parent here get one when their
// layout is attached.
Marketplace::Marketplace(Library library, Kind kind, std::set<std::string> installed, TaskRunner& tasks,
                         GitSettings git, QWidget* parent)
    : QDialog(parent),
      state_(new MarketplaceState(std::move(library), kind, std::move(installed), tasks, std::move(git), this)) {
  setFixedSize(650, 540);
  setWindowTitle(state_->heading());
  setWindowModality(Qt::WindowModal);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(16);

  // Holds everything except the footer, so refresh() can disable the whole body with one call
  // during a save while spinner and progress text stay at full strength.
  content_ = new QWidget;
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  column->addWidget(new kit::SheetHeading(state_->heading(), state_->headingSymbol()));

  QList<kit::ChoiceBar::Segment> segments;
  // Each segment carries its tab's enum value as an integer, which the selection handler casts
  // back to a Tab.
  for (Tab tab : state_->tabs()) segments.append({int(tab), MarketplaceState::title(tab)});
  picker_ = new kit::ChoiceBar(segments);
  picker_->setAccessibleName(QStringLiteral("Origem"));
  connect(picker_, &kit::ChoiceBar::selectionChanged, this,
          [this](const QVariant& value) { state_->setTab(Tab(value.toInt())); });
  column->addWidget(picker_, 0, Qt::AlignLeft);

  pages_ = new QStackedWidget;
  // The order matters: refresh() uses the Tab value as the page index. All three pages are built
  // even if the picker offers fewer tabs, so the indexes do not depend on the kind being imported.
  pages_->addWidget(buildCatalog());
  pages_->addWidget(buildGitHub());
  pages_->addWidget(buildCommand());
  column->addWidget(pages_, 1);

  notice_ = new kit::Notice(QString(), false);
  notice_->setVisible(false);
  column->addWidget(notice_);
  layout->addWidget(content_, 1);

  auto* footer = new QHBoxLayout;
  footer->setSpacing(12);
  spinner_ = new kit::Spinner(kit::Spinner::Size::small);
  progress_ = label(QString(), kit::textFont(kit::TextStyle::body));
  hint_ = label(state_->hint(), kit::textFont(kit::TextStyle::callout), kit::Color::muted);
  footer->addWidget(spinner_);
  footer->addWidget(progress_);
  footer->addWidget(hint_);
  footer->addStretch(1);
  close_ = actionButton(QStringLiteral("Fechar"), false);
  connect(close_, &QPushButton::clicked, this, &Marketplace::reject);
  footer->addWidget(close_);
  add_ = actionButton(QStringLiteral("Adicionar"), true);
  connect(add_, &QPushButton::clicked, this, &Marketplace::addClicked);
  footer->addWidget(add_);
  layout->addLayout(footer);

  connect(state_, &MarketplaceState::changed, this, &Marketplace::refresh);
  connect(state_, &MarketplaceState::added, this, &Marketplace::added);
  connect(state_, &MarketplaceState::dismiss, this, &Marketplace::accept);
  // The first refresh is called by hand to show the initial state. It belongs at the end, since it
  // dereferences widgets created throughout the constructor.
  refresh();
}

// Called once for the catalog page and once for the repository results. Each call registers its
// field and clear button in `filters_` and `clears_`; refresh() goes through both lists, so text
// typed in one bar also appears in the other.
QWidget* Marketplace::searchBar() {
  auto* bar = new kit::RaisedSurface(9);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(10, 10, 10, 10);
  row->setSpacing(8);
  row->addWidget(importGlyph(QStringLiteral("magnifyingglass"), 15, kit::Color::muted));
  auto* edit = new QLineEdit;
  edit->setFrame(false);
  edit->setPlaceholderText(state_->searchPlaceholder());
  edit->setAccessibleName(state_->searchPlaceholder());
  QPalette palette = edit->palette();
  // A transparent base lets the raised surface show through, so the frameless field and the
  // symbols beside it look like one control.
  palette.setColor(QPalette::Base, Qt::transparent);
  edit->setPalette(palette);
  follow(edit, state_, &MarketplaceState::filter, &MarketplaceState::setFilter);
  row->addWidget(edit, 1);
  auto* clear = new QToolButton;
  clear->setAutoRaise(true);
  clear->setIcon(kit::Symbols::icon(QStringLiteral("xmark.circle.fill"), kit::Color::muted(), 14));
  clear->setToolTip(QStringLiteral("Limpar"));
  clear->setAccessibleName(QStringLiteral("Limpar"));
  clear->setCursor(Qt::ArrowCursor);
  clear->setFixedSize(18, 18);  // no taller than the field, so the bar keeps its height
  clear->setIconSize(QSize(14, 14));
  // Clearing goes through the state instead of the field, and refresh() then empties both bars and
  // hides their clear buttons.
  connect(clear, &QToolButton::clicked, state_, [this] { state_->setFilter(QString()); });
  // The icon is drawn with the colour of the moment, so it has to be made anew when the scheme
  // changes.
  kit::onSchemeChange(clear, [clear] {
    clear->setIcon(kit::Symbols::icon(QStringLiteral("xmark.circle.fill"), kit::Color::muted(), 14));
  });
  row->addWidget(clear);
  filters_.push_back(edit);
  clears_.push_back(clear);
  return bar;
}

QWidget* Marketplace::buildCatalog() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  column->addWidget(searchBar());
  auto* rows = new QWidget;
  catalogRows_ = new QVBoxLayout(rows);
  catalogRows_->setContentsMargins(0, 0, 4, 0);
  // The cards' shadow margins already put about 9 between them.
  catalogRows_->setSpacing(0);
  catalogList_ = scroller(rows);
  column->addWidget(catalogList_, 1);
  return page;
}

QWidget* Marketplace::buildGitHub() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);

  githubInputRow_ = new QWidget;
  auto* inputRow = new QHBoxLayout(githubInputRow_);
  inputRow->setContentsMargins(0, 0, 0, 0);
  inputRow->setSpacing(8);
  input_ = field(state_->inputPlaceholder());
  follow(input_, state_, &MarketplaceState::input, &MarketplaceState::setInput);
  // Return and the button start the same search, which reads the text from the state; follow() has
  // already stored it there on each change.
  connect(input_, &QLineEdit::returnPressed, state_, &MarketplaceState::search);
  inputRow->addWidget(input_, 1);
  searchButton_ = actionButton(QStringLiteral("Buscar"), true);
  connect(searchButton_, &QPushButton::clicked, state_, &MarketplaceState::search);
  inputRow->addWidget(searchButton_);
  column->addWidget(githubInputRow_);

  // `results_` and `emptyState_` share the space below the input row. refresh() shows one and
  // hides the other, depending on whether a result exists.
  results_ = new QWidget;
  auto* results = new QVBoxLayout(results_);
  results->setContentsMargins(0, 0, 0, 0);
  results->setSpacing(16);
  results->addWidget(searchBar());
  auto* card = new kit::RaisedSurface(12);
  auto* cardLayout = new QVBoxLayout(card);
  cardLayout->setContentsMargins(0, 4, 4, 4);  // keeps the scroll bar off the rounded corners
  auto* rows = new QWidget;
  choiceRows_ = new QVBoxLayout(rows);
  choiceRows_->setContentsMargins(0, 0, 0, 0);
  choiceRows_->setSpacing(0);
  // The stretch keeps a short list at the top. refreshChoices() inserts rows at their index, in
  // front of it: with three choices the rows take places 0 to 2 and the stretch moves to 3.
  choiceRows_->addStretch(1);
  cardLayout->addWidget(scroller(rows));
  results->addWidget(card, 1);
  column->addWidget(results_, 1);

  emptyState_ = new QWidget;
  auto* empty = new QVBoxLayout(emptyState_);
  empty->setSpacing(14);
  empty->addStretch(1);
  empty->addWidget(importGlyph(QStringLiteral("folder.badge.magnifyingglass"), 36, kit::Color::actionInk), 0,
                   Qt::AlignHCenter);
  QFont title3 = kit::textFont(kit::TextStyle::body, QFont::Bold);
  title3.setPixelSize(15);
  empty->addWidget(label(state_->skills() ? QStringLiteral("Encontre as skills do repositório")
                                          : QStringLiteral("Encontre os servidores do repositório"),
                         title3),
                   0, Qt::AlignHCenter);
  const QString explanation =
      state_->skills() ? QStringLiteral("Buscamos arquivos SKILL.md na branch padrão de repositórios públicos. "
                                        "Escolha quais pastas importar com seus arquivos de apoio.")
                       : QStringLiteral("Buscamos configurações compatíveis em .mcp.json, mcp.json e server.json de "
                                        "repositórios públicos.");
  auto* text = new kit::SpacedText(explanation, 3);
  text->setFixedWidth(420);
  text->setPitch(kit::SpacedText::Pitch::exact);
  text->setFont(kit::textFont(kit::TextStyle::body));
  kit::tintText(text, kit::Color::muted);
  empty->addWidget(text, 0, Qt::AlignHCenter);
  auto* explore =
      new LinkButton(QStringLiteral("Explorar ") + state_->exploreRepository(), kit::textFont(kit::TextStyle::body));
  connect(explore, &QPushButton::clicked, state_, &MarketplaceState::explore);
  empty->addWidget(explore, 0, Qt::AlignHCenter);
  empty->addStretch(1);
  column->addWidget(emptyState_, 1);
  return page;
}

QWidget* Marketplace::buildCommand() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  command_ = field(QStringLiteral("npx -y @playwright/mcp@latest ou https://…"));
  // Replaces the name field() took from the placeholder, which here is an example command and
  // would not say what the field is for.
  command_->setAccessibleName(QStringLiteral("Comando ou URL"));
  follow(command_, state_, &MarketplaceState::command, &MarketplaceState::setCommand);
  column->addWidget(command_);

  auto* pair = new QHBoxLayout;
  pair->setSpacing(12);
  auto* left = new QVBoxLayout;
  left->setSpacing(6);
  left->addWidget(label(QStringLiteral("Identificador"), kit::textFont(kit::TextStyle::headline)));
  // This placeholder is a starting value: on the command tab refresh() replaces it with the name
  // found in the preview, showing which identifier goes with an empty field.
  identifier_ = field(QStringLiteral("Automático"));
  identifier_->setAccessibleName(QStringLiteral("Identificador"));
  follow(identifier_, state_, &MarketplaceState::identifier, &MarketplaceState::setIdentifier);
  left->addWidget(identifier_);
  auto* right = new QVBoxLayout;
  right->setSpacing(6);
  right->addWidget(label(QStringLiteral("Variáveis de ambiente"), kit::textFont(kit::TextStyle::headline)));
  variables_ = field(QStringLiteral("Opcional, só os nomes"));
  variables_->setAccessibleName(QStringLiteral("Variáveis de ambiente"));
  follow(variables_, state_, &MarketplaceState::variables, &MarketplaceState::setVariables);
  right->addWidget(variables_);
  pair->addLayout(left, 1);
  pair->addLayout(right, 1);
  column->addLayout(pair);

  auto* warning =
      label(QStringLiteral("Não cole senhas ou tokens. O comando só será executado pelo agente após a ativação."),
            kit::textFont(kit::TextStyle::callout), kit::Color::muted);
  warning->setWordWrap(true);
  column->addWidget(warning);

  auto* card = new kit::RaisedSurface(12);
  auto* cardLayout = new QVBoxLayout(card);
  cardLayout->setContentsMargins(0, 4, 4, 4);  // keeps the scroll bar off the rounded corners
  preview_ = new QLabel;
  preview_->setFont(kit::monospaced(kit::TextStyle::body));
  preview_->setTextFormat(Qt::PlainText);
  preview_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  preview_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  preview_->setContentsMargins(14, 14, 14, 14);
  preview_->setCursor(Qt::IBeamCursor);
  auto* area = scroller(preview_);
  cardLayout->addWidget(area);
  column->addWidget(card, 1);
  return page;
}

// Copies the whole state into the widgets and may run at any moment, also from inside a field's
// own textChanged. Repeating it with an unchanged state must therefore have no visible effect,
// which is why text, button style and rows are compared before they are replaced.
void Marketplace::refresh() {
  const MarketplaceState& s = *state_;
  const bool fetching = s.fetching();
  const bool saving = s.saving();
  content_->setEnabled(!saving);
  picker_->setSelection(int(s.tab()));
  // A fetch locks the picker, the catalog, the repository input and the empty state one by one.
  // The body as a whole stays enabled, and so does the close button, through which the fetch can
  // be cancelled.
  picker_->setEnabled(!fetching);
  pages_->setCurrentIndex(int(s.tab()));

  for (QLineEdit* edit : filters_) setText(edit, s.filter());
  for (QWidget* clear : clears_) clear->setVisible(!s.filter().isEmpty());

  refreshCatalog();
  catalogList_->setEnabled(!fetching);

  githubInputRow_->setEnabled(!fetching);
  setText(input_, s.input());
  searchButton_->setEnabled(!s.input().isEmpty());
  // The search button is prominent until a result arrives; from then on the add button, itself
  // prominent, is the main action. The style is applied only when it has to change.
  if (kit::ActionStyle::isProminent(searchButton_) != !s.result()) kit::ActionStyle::apply(searchButton_, !s.result());
  results_->setVisible(s.result() != nullptr);
  emptyState_->setVisible(s.result() == nullptr);
  emptyState_->setEnabled(!fetching);
  refreshChoices();

  setText(command_, s.command());
  setText(identifier_, s.identifier());
  setText(variables_, s.variables());
  // The preview is worked out only while its tab is showing. When the state yields none, the
  // placeholder and the explanatory text return.
  if (s.tab() == Tab::command) {
    std::optional<ServerDefinition> preview = s.preview();
    identifier_->setPlaceholderText(preview ? QString::fromStdString(preview->name()) : QStringLiteral("Automático"));
    preview_->setText(preview ? QString::fromStdString(preview->json()).trimmed()
                              : QStringLiteral("A configuração aparecerá aqui."));
  }

  // The text is replaced only when there is a problem to show; otherwise the notice is hidden with
  // its old text left in place.
  if (s.problem()) notice_->setText(*s.problem());
  notice_->setVisible(s.problem().has_value());

  std::optional<QString> progress = s.progress();
  spinner_->setVisible(progress.has_value());
  progress_->setVisible(progress.has_value());
  if (progress) progress_->setText(*progress);
  // Progress and hint take turns in the same part of the footer.
  hint_->setVisible(!progress);
  close_->setEnabled(!saving);

  // The footer's add button serves a fetched repository, where it needs at least one selected
  // choice, and the command tab, where it needs some text. It is hidden on the catalog, whose
  // cards have their own buttons, and on the GitHub tab before a result.
  if (s.tab() == Tab::github && s.result()) {
    add_->setVisible(true);
    add_->setText(s.addSelectedLabel());
    add_->setEnabled(!s.selected().empty());
  } else if (s.tab() == Tab::command) {
    add_->setVisible(true);
    add_->setText(QStringLiteral("Adicionar"));
    add_->setEnabled(!s.command().isEmpty());
  } else {
    add_->setVisible(false);
  }
}

void Marketplace::refreshCatalog() {
  const QList<Listing> entries = state_->entries();
  QStringList key;
  for (const Listing& row : entries) key << row.id;
  // Equal ids in equal order leave the cards alone, which keeps the scroll position and avoids
  // flicker on refreshes that have nothing to do with the catalog. The count check is for the
  // first call: with no entries the key equals the initial empty one, yet the "no results" label
  // must still be built. Afterwards the stretch keeps the count above zero.
  if (key == catalogKey_ && catalogRows_->count() > 0) return;
  catalogKey_ = key;
  // takeAt() hands over the layout item but does not delete the widget it holds, so both are
  // deleted, widget first. For the stretch widget() is null, and deleting null does nothing.
  while (QLayoutItem* item = catalogRows_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // Shown at once, not at the layout's next pass, so the rows are there as soon as the search changes.
  if (entries.isEmpty()) {
    QLabel* none = label(QStringLiteral("Nenhum resultado"), kit::textFont(kit::TextStyle::body), kit::Color::muted);
    catalogRows_->addWidget(none, 0, Qt::AlignHCenter);
    none->show();
  }
  for (const Listing& row : entries) {
    QWidget* card = catalogRow(row, *state_);
    catalogRows_->addWidget(card);
    card->show();
  }
  catalogRows_->addStretch(1);
}

void Marketplace::refreshChoices() {
  const RepositoryImport* result = state_->result();
  // The result's address tells whether the rows belong to it. Searching and ticking leave it as it
  // is, so rows survive those refreshes with their disclosures still open; a null result just
  // removes them.
  if (result != shownResult_) {
    // Deleting a row also takes it out of the layout, leaving the stretch alone there and the
    // insert positions below starting at 0 again.
    for (ChoiceRow* row : choices_) delete row;
    choices_.clear();
    shownResult_ = result;
    if (result) {
      for (int i = 0; i < int(result->choices().size()); ++i) {
        auto* row = new ChoiceRow(i, result->choices()[size_t(i)], *state_);
        choiceRows_->insertWidget(i, row);
        choices_.push_back(row);
      }
    }
  }
  std::vector<int> visible = state_->visibleChoices();
  for (ChoiceRow* row : choices_) {
    // binary_search needs visibleChoices() in ascending order; unsorted, rows could vanish at
    // random. With {0, 2, 5}, row 2 is shown and row 3 hidden. Hidden rows still get their tick
    // updated, so it is right when the filter brings them back.
    row->setVisible(std::binary_search(visible.begin(), visible.end(), row->index()));
    row->setTicked(state_->selected().count(row->index()) > 0);
  }
}

void Marketplace::addClicked() {
  // refresh() shows this button on the command tab and on the GitHub tab with a result, so the
  // other branch means the ticked choices of a repository.
  if (state_->tab() == Tab::command) state_->addCommand();
  else state_->addSelected();
}

void Marketplace::reject() {
  // The close button and the Escape key both arrive here, so one check keeps the dialog open while
  // a save runs.
  if (state_->saving()) return;
  QDialog::reject();
}

void Marketplace::done(int result) {
  // accept() and reject() both end in done(), which makes it the one place to stop a running
  // fetch, whichever way the dialog closes.
  state_->cancelFetch();
  QDialog::done(result);
}

void Marketplace::closeEvent(QCloseEvent* event) {
  // Ignoring the event is what tells Qt to leave the window open when it is closed from its frame
  // during a save.
  if (state_->saving()) return event->ignore();
  QDialog::closeEvent(event);
}

}  // namespace quillbay::app
