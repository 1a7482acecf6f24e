/*
 * Builds the item page: a fixed toolbar above a scrolled column with the header, the content and,
 * for memories, the references. DocumentState decides what is shown; its `changed` signal leads to
 * refresh(), which always updates the copy button but remakes the column only when the revision
 * has moved. Rebuilding throws the column's widgets away and makes new ones, so nothing else may
 * hold on to them. The toolbar stays for the life of the page, and user actions leave through
 * signals or go to the state.
 */
#include "app/screens/item/DocumentView.h"

#include "app/kit/SchemeChange.h"
#include "app/support/Strings.h"

#include "app/kit/ActionStyle.h"
#include "app/kit/ChoiceBar.h"
#include "app/kit/ElidedLabel.h"
#include "app/kit/Hairline.h"
#include "app/kit/Motion.h"
#include "app/kit/Palette.h"
#include "app/kit/PlainText.h"
#include "app/kit/Provider.h"
#include "app/kit/ProviderIcon.h"
#include "app/kit/Symbols.h"
#include "app/kit/Text.h"
#include "app/kit/TextStyle.h"
#include "app/kit/TextTint.h"
#include "app/kit/Theme.h"
#include "app/screens/item/CopyButton.h"
#include "app/screens/reader/LongText.h"
#include "app/screens/reader/MarkdownReader.h"
#include "app/screens/reader/RichText.h"
#include "app/screens/reader/WrappingLabel.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillbay::app {

using quillbay::Item;
using quillbay::Kind;

namespace {

// The page's column: as wide as the pane allows, at most 760.
class PageColumn : public QWidget {
public:
  // The column is placed with an alignment, so the layout gives it no more than its hinted width.
  // Hinting 760 lets it reach its maximum instead of shrinking to its contents.
  QSize sizeHint() const override { return {760, QWidget::sizeHint().height()}; }
};

// The scrolled content's backdrop: the page's surface colour, read when painted.
class SurfaceBackdrop : public QWidget {
protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kit::Color::surface()); }
};

// The file's name in muted, cut in the middle when it does not fit.
QWidget* fileNameLabel(const QString& text, const QFont& font) {
  // The expanding width lets the label use the whole row before it starts to cut.
  auto* label = new kit::ElidedLabel(text, Qt::ElideMiddle);
  label->setFont(font);
  label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  kit::tintText(label, &kit::Color::muted);
  return label;
}

// A row of the references section: the memory's title, its name and a chevron, all one link.
class ReferenceRow : public QAbstractButton {
public:
  // The row paints itself and leaves the button's text() empty, so the accessible name must be set
  // by hand. The tooltip carries the whole title, which may be cut when painted.
  explicit ReferenceRow(const Item& memory, QWidget* parent = nullptr)
      : QAbstractButton(parent), title_(qt(memory.title)), name_(qt(memory.name)) {
    setToolTip(kit::plainToolTip(title_));
    setAccessibleName(title_);
    setCursor(Qt::PointingHandCursor);
    setFont(kit::textFont(kit::TextStyle::body));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  // The line is at least as high as 16, plus 4 of padding: a font height of 19 gives 23, one of 14
  // gives 20.
  QSize sizeHint() const override { return {200, std::max(fontMetrics().height(), 16) + 4}; }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRect area = rect();
    QFont caption = kit::monospaced(kit::TextStyle::caption);
    QFontMetrics captionMetrics(caption);
    int chevron = 12;
    int nameWidth = captionMetrics.horizontalAdvance(name_);
    // Laid out from the right. In a row 400 wide starting at 0, right() is 399, so the chevron
    // starts at 388; a name 60 wide then starts at 320, and the title gets 312, with gaps of 8
    // between them.
    QRect chevronRect(area.right() - chevron + 1, area.top(), chevron, area.height());
    QRect nameRect(chevronRect.left() - 8 - nameWidth, area.top(), nameWidth, area.height());
    // In a narrow row the title gives way first; max() keeps its width from going negative when
    // the name takes up all the room.
    QRect titleRect(area.left(), area.top(), std::max(0, nameRect.left() - 8 - area.left()), area.height());
    // The button draws no frame, so fading it is the only sign that it is pressed.
    painter.setOpacity(isDown() ? 0.6 : 1.0);
    painter.setFont(font());
    painter.setPen(kit::Color::actionInk());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(title_, Qt::ElideRight, titleRect.width()));
    painter.setFont(caption);
    painter.setPen(kit::Color::muted());
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name_);
    kit::Symbols::paint(painter, chevronRect, "chevron.right", kit::Color::actionInk(),
                        kit::pixelSize(kit::TextStyle::caption) + 2);
  }

private:
  QString title_;
  QString name_;
};

QLabel* selectableText(const QString& text, const QFont& font, const QColor& color, int lineSpacing) {
  auto* label = new WrappingLabel;
  label->setTextFormat(Qt::RichText);
  // The label reads its text as rich text, so the value goes through richtext::plain; set
  // directly, a "<" in it could be taken for markup.
  label->setText(richtext::plain(text, lineSpacing));
  label->setFont(font);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The colour is passed as a value and is fixed from here on, which is one reason a scheme change
  // rebuilds the column.
  kit::setTextColour(label, color);
  return label;
}

QWidget* sectionHeading(const QString& title, const QString& symbol) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* icon = new QLabel;
  // A pixmap in the current ink colour; it too is renewed by rebuilding, not by repainting.
  icon->setPixmap(kit::Symbols::icon(symbol, kit::Color::ink(), 14).pixmap(14, 14));
  auto* text = new QLabel(title);
  text->setFont(kit::textFont(kit::TextStyle::headline));
  kit::setTextColour(text, kit::Color::ink());
  layout->addWidget(icon);
  layout->addWidget(text);
  layout->addStretch();
  return row;
}

// The server summary: the definition's address or command as labelled fields.
class ServerSummary : public QWidget {
public:
  ServerSummary(const SummaryConfiguration& config, std::function<void()> authenticate) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    // SummaryRows decides which fields exist and whether logins are offered; this widget only lays
    // them out.
    SummaryRows rows = SummaryRows::of(config);
    for (const SummaryRows::Field& field : rows.fields) {
      auto* box = new QWidget;
      auto* fieldLayout = new QVBoxLayout(box);
      fieldLayout->setContentsMargins(0, 0, 0, 0);
      fieldLayout->setSpacing(6);
      auto* label = new QLabel(qt(field.label));
      label->setFont(kit::textFont(kit::TextStyle::callout, QFont::Medium));
      kit::setTextColour(label, kit::Color::muted());
      fieldLayout->addWidget(label);
      fieldLayout->addWidget(
          selectableText(qt(field.value), kit::monospaced(kit::TextStyle::body), kit::Color::ink(), 4));
      layout->addWidget(box);
    }
    if (rows.manageLogins) {
      auto* logins = new QPushButton("Gerenciar logins");
      kit::ActionStyle::apply(logins);
      kit::ActionStyle::setSymbol(logins, "person.badge.key");
      // The wrapper drops the signal's checked argument, and with `this` as context the connection
      // ends with the summary.
      connect(logins, &QPushButton::clicked, this, [authenticate] { authenticate(); });
      layout->addWidget(logins, 0, Qt::AlignLeft);
    }
  }
};

}  // namespace

DocumentView::DocumentView(Item item, std::vector<Item> items, Services services, QWidget* parent)
    : QWidget(parent),
      state_(new DocumentState(std::move(item), std::move(items), {services.settings, services.clock}, this)),
      tasks_(services.tasks),
      opener_(services.opener) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The toolbar comes first because rebuild(), called at the end, sets the selection of the mode
  // switch it creates.
  layout->addWidget(makeToolbar());
  layout->addWidget(new kit::Hairline);

  scroll_ = new QScrollArea;
  scroll_->setFrameShape(QFrame::NoFrame);
  // The backdrop is stretched to the viewport's width, which gives the centring layout room to
  // work in. With horizontal scrolling off, wide content has to wrap or be cut.
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  auto* centre = new SurfaceBackdrop;
  auto* centring = new QHBoxLayout(centre);
  centring->setContentsMargins(0, 0, 0, 0);
  auto* column = new PageColumn;
  column->setMaximumWidth(760);
  column_ = new QVBoxLayout(column);
  column_->setContentsMargins(28, 28, 28, 28);
  column_->setSpacing(22);
  // In a viewport 1000 wide the column takes 760 and leaves 120 on either side. Aligning to the
  // top keeps a short page from floating in the middle.
  centring->addWidget(column, 0, Qt::AlignHCenter | Qt::AlignTop);
  scroll_->setWidget(centre);
  layout->addWidget(scroll_, 1);

  connect(state_, &DocumentState::changed, this, &DocumentView::refresh);
  // Icons and many text colours are made for the scheme in force, so the toolbar's symbols and the
  // column are both made again.
  kit::onSchemeChange(this, [this] {
    showCopyState();
    rebuild();
  });
  // Draws the column for the first time; the state emits nothing on construction that would do it.
  rebuild();
}

// The column is made again only when what it shows moved; a new form eases in, a reload does not.
void DocumentView::refresh() {
  showCopyState();
  // A change in the copy feedback ends here: its signal arrives with the revision already drawn.
  if (state_->revision() == drawn_) return;
  // Compared before rebuild(), which overwrites drawnSource_ and would hide the difference.
  bool formChanged = state_->showsSource() != drawnSource_;
  rebuild();
  if (formChanged) fadeIn();
}

QWidget* DocumentView::makeToolbar() {
  auto* toolbar = new QWidget;
  toolbar->setFixedHeight(62);
  auto* row = new QHBoxLayout(toolbar);
  row->setContentsMargins(14, 0, 14, 0);
  row->setSpacing(10);

  auto [reading, raw] = state_->modeLabels();
  // Each segment's value is the answer to "shows the source?": false for the reading form, true
  // for the raw file. The handler can therefore pass it on as it is.
  modeSwitch_ =
      new kit::ChoiceBar({{false, reading.text, reading.symbol, reading.text}, {true, raw.text, raw.symbol, raw.text}});
  modeSwitch_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  modeSwitch_->setAccessibleName("Exibição");
  connect(modeSwitch_, &kit::ChoiceBar::selectionChanged, this,
          [this](const QVariant& value) { setShowsSource(value.toBool()); });
  row->addWidget(modeSwitch_);
  row->addStretch();

  copyButton_ = new CopyButton;
  connect(copyButton_, &QToolButton::clicked, this, &DocumentView::copy);
  row->addWidget(copyButton_);

  moreButton_ = new QToolButton;
  moreButton_->setAutoRaise(true);
  // A click opens the menu directly, as the button has no action of its own. The style sheet below
  // removes the arrow Qt adds beside the icon.
  moreButton_->setPopupMode(QToolButton::InstantPopup);
  moreButton_->setStyleSheet("QToolButton::menu-indicator { image: none; width: 0px; }");
  moreButton_->setToolTip("Mais ações");
  moreButton_->setAccessibleName("Mais ações");
  moreButton_->setIconSize(QSize(18, 18));
  auto* menu = new QMenu(moreButton_);
  QAction* reveal = menu->addAction("Mostrar no gerenciador de arquivos");
  menu->addSeparator();
  QAction* remove = menu->addAction("Excluir…");
  connect(reveal, &QAction::triggered, this, &DocumentView::reveal);
  connect(remove, &QAction::triggered, this, &DocumentView::deleteRequested);
  moreButton_->setMenu(menu);
  row->addWidget(moreButton_);

  editButton_ = new QPushButton("Editar");
  kit::primaryActionStyle(editButton_);
  kit::ActionStyle::setSymbol(editButton_, "pencil");
  editButton_->setToolTip("Editar (Ctrl+E)");
  editButton_->setAccessibleName("Editar");
  connect(editButton_, &QPushButton::clicked, this, &DocumentView::edit);
  // The shortcut belongs to the page and not to the button, and leads to the same slot.
  auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this);
  connect(shortcut, &QShortcut::activated, this, &DocumentView::edit);
  row->addWidget(editButton_);
  // Called last because it needs the copy button and the menu with its actions in place.
  showCopyState();
  return toolbar;
}

// Sets the texts and symbols that depend on the copy state or the colour scheme. Running it again
// with nothing changed is harmless: the copy button ignores a symbol and colour it already has.
void DocumentView::showCopyState() {
  bool copied = state_->copied();
  copyButton_->setSymbol(copied ? "checkmark" : "doc.on.doc", copied ? kit::Color::connected() : kit::Color::muted());
  QString label = copied ? "Copiado" : "Copiar conteúdo do arquivo";
  copyButton_->setToolTip(label);
  copyButton_->setAccessibleName(label);
  QMenu* menu = moreButton_->menu();
  moreButton_->setIcon(kit::Symbols::icon("ellipsis.circle", kit::Color::muted(), 18));
  menu->actions()[0]->setIcon(kit::Symbols::icon("folder", kit::Color::ink(), 16));
  // Index 2, not 1: the separator between the two entries counts as an action.
  menu->actions()[2]->setIcon(kit::Symbols::icon("trash", kit::Color::red(), 16));
}

void DocumentView::rebuild() {
  // Records what is about to be drawn, so refresh() can tell later whether the column is out of
  // date.
  drawn_ = state_->revision();
  drawnSource_ = state_->showsSource();
  // Brings the switch in line when the form was changed by something other than the switch.
  modeSwitch_->setSelection(drawnSource_);
  // takeAt() hands the item over, so it is deleted here. The stretch at the end has no widget,
  // hence the check.
  while (QLayoutItem* old = column_->takeAt(0)) {
    // Deferred, so a widget whose own click led to this rebuild is not destroyed while it still
    // handles that click.
    if (QWidget* widget = old->widget()) widget->deleteLater();
    delete old;
  }
  column_->addWidget(makeHeader());
  column_->addWidget(new kit::Hairline);
  content_ = makeContent();
  column_->addWidget(content_);
  references_ = makeReferences();
  // Without references there is no second hairline either, so the page does not end in an empty
  // section.
  if (references_) {
    column_->addWidget(new kit::Hairline);
    column_->addWidget(references_);
  }
  // Takes up spare height, so the sections stay together at the top.
  column_->addStretch();
}

QWidget* DocumentView::makeHeader() {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(14);
  const Item& item = state_->item();
  // Servers alone get an icon, chosen from the item's summary.
  if (item.kind == Kind::mcps)
    row->addWidget(new kit::ProviderIcon(kit::provider::server(qt(item.summary)), 46), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(8);
  auto* title = new WrappingLabel;
  title->setText(qt(item.title));
  // The title comes from the item, so markup in it is shown as typed.
  title->setTextFormat(Qt::PlainText);
  QFont titleFont = kit::textFont(25, QFont::DemiBold);
  titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
  title->setFont(titleFont);
  title->setWordWrap(true);
  title->setTextInteractionFlags(Qt::TextSelectableByMouse);
  title->setAccessibleDescription("Cabeçalho");
  kit::setTextColour(title, kit::Color::ink());
  texts->addWidget(title);
  texts->addWidget(fileNameLabel(state_->fileName(), kit::monospaced(kit::TextStyle::callout)));
  auto* modified = new QLabel(state_->modifiedText());
  modified->setFont(kit::textFont(kit::TextStyle::callout));
  modified->setTextInteractionFlags(Qt::TextSelectableByMouse);
  kit::setTextColour(modified, kit::Color::muted());
  texts->addWidget(modified);
  row->addLayout(texts, 1);
  return header;
}

// The state has already chosen the form, including the fall back to raw, so each case only builds
// widgets for the fields that form fills in.
QWidget* DocumentView::makeContent() {
  DocumentState::Content shown = state_->content();
  switch (shown.form) {
    case DocumentState::Content::Form::memoryText:
      return new LongText(shown.text, kit::textFont(15), kit::Color::ink(), 6);
    case DocumentState::Content::Form::skill: {
      auto* box = new QWidget;
      auto* layout = new QVBoxLayout(box);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->setSpacing(18);
      layout->addWidget(selectableText(shown.description, kit::textFont(15), kit::Color::muted(), 4));
      layout->addWidget(new MarkdownReader(shown.markdown, tasks_, opener_));
      return box;
    }
    case DocumentState::Content::Form::serverSummary:
      // The summary knows nothing of the page; its button reaches the outside through this signal.
      return new ServerSummary(shown.configuration, [this] { emit authenticate(); });
    case DocumentState::Content::Form::raw: break;
  }
  // Shared by every raw file, in a monospaced font; the raw case leaves the switch to get here.
  return new LongText(shown.text, kit::monospaced(13), kit::Color::ink(), 5);
}

// Returns null when there is nothing to list, and rebuild() counts on that to leave the section
// out.
QWidget* DocumentView::makeReferences() {
  const quillbay::MemoryReferences found = state_->references();
  if (found.empty()) return nullptr;
  auto* section = new QWidget;
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  auto addRow = [this, layout](const Item& memory) {
    auto* row = new ReferenceRow(memory);
    // The memory is captured as a copy. The one passed in lies in the state's items, which may be
    // replaced before the click comes.
    connect(row, &QAbstractButton::clicked, this, [this, memory] { emit navigate(memory); });
    layout->addWidget(row);
  };
  if (!found.links.empty()) {
    layout->addWidget(sectionHeading("Nesta memória", "link"));
    for (const quillbay::MemoryReferences::Link& link : found.links) {
      // A link without a memory names one that was not found: "[[plano]] · Memória ausente" is
      // shown as a plain label, since there is nowhere to go.
      if (link.memory) {
        addRow(*link.memory);
        continue;
      }
      auto* missing = new QLabel("[[" + qt(link.name) + "]] · Memória ausente");
      missing->setTextFormat(Qt::PlainText);
      missing->setFont(kit::textFont(kit::TextStyle::body));
      kit::setTextColour(missing, kit::Color::muted());
      layout->addWidget(missing);
    }
  }
  if (!found.backlinks.empty()) {
    // The extra gap separates two groups; with backlinks alone there is nothing above to separate
    // from.
    if (!found.links.empty()) layout->addSpacing(6);
    layout->addWidget(sectionHeading("Mencionada em", "arrow.turn.down.right"));
    for (const Item* memory : found.backlinks) addRow(*memory);
  }
  return section;
}

// The new form eases in over 0.15 s; at once when motion is reduced. The effect sits on the
// viewport, so only the visible part is drawn through it, and goes away when the fade ends.
void DocumentView::fadeIn() {
  // A page not on screen has nothing to ease in, so it simply shows the new form.
  if (kit::Motion::reduced() || !isVisible()) return;
  auto* effect = new QGraphicsOpacityEffect(scroll_->viewport());
  // The viewport owns the effect and deletes the one it replaces. The animation is a child of its
  // effect, so switching form during a fade ends the old fade along with it.
  scroll_->viewport()->setGraphicsEffect(effect);
  auto* fade = new QPropertyAnimation(effect, "opacity", effect);
  fade->setDuration(150);
  fade->setEasingCurve(QEasingCurve::OutCubic);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  connect(fade, &QPropertyAnimation::finished, this, [this] { scroll_->viewport()->setGraphicsEffect(nullptr); });
  fade->start();
}

// Fills in the surface behind the toolbar, reading the colour at each paint so that a new scheme
// needs no stored value.
void DocumentView::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), kit::Color::surface()); }

// At 439 the button shows its pencil alone, at 440 the word returns. The accessible name set in
// makeToolbar() still names the button when the text is empty.
void DocumentView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The label goes first when the toolbar runs out of room; the symbol stays.
  editButton_->setText(width() < 440 ? QString() : QStringLiteral("Editar"));
}

}  // namespace quillbay::app
