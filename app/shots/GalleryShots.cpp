// The gallery: every kit element and provider icon, one picture per appearance (gallery-light.png,
// gallery-dark.png).
#include "app/shots/Shots.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>

#include "app/kit/Kit.h"
#include "app/kit/MenuActionButton.h"
#include "app/support/InstallLayout.h"

namespace quillbay::app {

namespace {

// Uses a palette role instead of a fixed colour, so the text takes the placeholder colour of the
// palette in force. The label has no parent until a layout takes it.
QLabel* caption(const QString& text) {
  auto* label = new QLabel(text);
  label->setFont(kit::textFont(kit::TextStyle::caption));
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

QLabel* heading(const QString& text) {
  auto* label = new QLabel(text);
  label->setFont(kit::textFont(kit::TextStyle::headline));
  return label;
}

// A colour swatch with its name and value.
class Swatch : public QWidget {
public:
  // The fixed size matches the painting below: a 40 px box, a 2 px gap and two text lines of 14 px
  // make 70.
  Swatch(QString name, QColor colour) : name_(std::move(name)), colour_(colour) { setFixedSize(96, 70); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF box(0, 0, 96, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(colour_);
    p.drawRoundedRect(box, 6, 6);
    // Without the hairline, a swatch in the page's own colour would have no visible edge.
    kit::paintInnerBorder(p, box, 6, kit::Color::hairline(), 1);
    p.setPen(kit::Color::ink());
    p.setFont(kit::textFont(kit::TextStyle::caption, QFont::DemiBold));
    p.drawText(QRectF(0, 42, 96, 14), Qt::AlignLeft, name_);
    p.setPen(kit::Color::muted());
    p.setFont(kit::textFont(kit::TextStyle::caption));
    // The mask drops the alpha byte and the padding keeps leading zeros, so red 0, green 128, blue
    // 255 reads #0080FF.
    QString value = QStringLiteral("#%1").arg(colour_.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
    // Shown only for see-through colours; an alpha of 128 is 0.502 and reads @50%.
    if (colour_.alpha() < 255) value += QStringLiteral(" @%1%").arg(qRound(colour_.alphaF() * 100));
    p.drawText(QRectF(0, 56, 96, 14), Qt::AlignLeft, value);
  }

private:
  QString name_;
  QColor colour_;
};

// A card drawn with raisedSurface, labelled with its radius.
QWidget* card(qreal radius, QSize size) {
  // The radius is both applied and printed on the card, so picture and label cannot drift apart.
  auto* surface = new kit::RaisedSurface(radius);
  auto* layout = new QVBoxLayout(surface);
  layout->setContentsMargins(14, 12, 14, 12);
  layout->addWidget(new QLabel(QStringLiteral("Cartão, raio %1").arg(radius)));
  layout->addWidget(caption(QStringLiteral("raisedSurface")));
  // The surface needs room for its shadow inside its own bounds. The margins are added on top, so
  // the size passed in is that of the visible card and the widget is larger.
  surface->setFixedSize(
      size + QSize(kit::RaisedSurface::shadowMargins().left() + kit::RaisedSurface::shadowMargins().right(),
                   kit::RaisedSurface::shadowMargins().top() + kit::RaisedSurface::shadowMargins().bottom()));
  return surface;
}

// The style goes on first and the symbol after it; an empty symbol leaves a button with text
// alone.
QPushButton* actionButton(const QString& text, bool prominent, const QString& symbol = {}) {
  auto* button = new QPushButton(text);
  kit::ActionStyle::apply(button, prominent);
  if (!symbol.isEmpty()) kit::ActionStyle::setSymbol(button, symbol);
  return button;
}

// No pointer is over the page when it is grabbed, so the state is made by hand: the attribute says
// the pointer is inside, and the event tells widgets that react to its arrival. The old position
// of -1, -1 lies outside, as in a real entry. The event can live on the stack because sendEvent
// delivers it before returning.
void hover(QWidget* widget) {
  widget->setAttribute(Qt::WA_UnderMouse, true);
  QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
  QCoreApplication::sendEvent(widget, &enter);
}

void press(QPushButton* button) {
  button->setDown(true);
  // setDown changes the state without sending the signal, so it is sent here for whatever listens
  // to it.
  emit button->pressed();
}

// Builds the whole page for the scheme in force. The caller owns the returned widget, and deleting
// it frees everything placed in its layouts. The icons are given the addresses of both image sets,
// so these must outlive the page.
QWidget* buildPage(const kit::ProviderImages& images, const kit::ProviderImages& none) {
  auto* page = new QWidget;
  page->setAutoFillBackground(true);
  auto* root = new QVBoxLayout(page);
  root->setContentsMargins(24, 20, 24, 24);
  root->setSpacing(14);

  root->addWidget(heading(QStringLiteral("Paleta")));
  auto* swatches = new QHBoxLayout;
  // Read from the palette of the current scheme, so a page shows one appearance and has to be
  // rebuilt for the other.
  const kit::Palette& c = kit::Palette::of(kit::Theme::scheme());
  for (auto [name, colour] : std::initializer_list<std::pair<const char*, QColor>>{{"paper", c.paper},
                                                                                   {"surface", c.surface},
                                                                                   {"ink", c.ink},
                                                                                   {"muted", c.muted},
                                                                                   {"vermilion", c.vermilion},
                                                                                   {"actionInk", c.actionInk},
                                                                                   {"onAction", c.onAction},
                                                                                   {"connected", c.connected},
                                                                                   {"hairline", c.hairline},
                                                                                   {"red", c.red}})
    swatches->addWidget(new Swatch(name, colour));
  // The stretch takes the spare width; without it the row would spread its swatches over the page.
  // The other rows end the same way.
  swatches->addStretch();
  root->addLayout(swatches);

  root->addWidget(heading(QStringLiteral("Superfícies")));
  auto* cards = new QHBoxLayout;
  cards->addWidget(card(8, {180, 64}));
  cards->addWidget(card(12, {180, 64}));
  cards->addWidget(card(16, {220, 64}));
  cards->addStretch();
  root->addLayout(cards);

  root->addWidget(heading(QStringLiteral("Botões (ActionStyle, primaryActionStyle)")));
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->addWidget(actionButton(QStringLiteral("Cancelar"), false));
  // Kept in a variable because its state is set at the very end, as with the pressed button and
  // the second sidebar row.
  QPushButton* hovered = actionButton(QStringLiteral("Em foco"), false);
  buttons->addWidget(hovered);
  buttons->addWidget(actionButton(QStringLiteral("Conectar"), true));
  QPushButton* pressedButton = actionButton(QStringLiteral("Pressionado"), true);
  buttons->addWidget(pressedButton);
  buttons->addWidget(actionButton(QStringLiteral("Novo"), false, QStringLiteral("plus")));
  buttons->addWidget(actionButton(QStringLiteral("Sincronizar"), true, QStringLiteral("arrow.triangle.2.circlepath")));
  QPushButton* disabled = actionButton(QStringLiteral("Desativado"), true);
  // Disabled in both the prominent and the plain form, since the two are styled apart.
  disabled->setEnabled(false);
  buttons->addWidget(disabled);
  QPushButton* disabledPlain = actionButton(QStringLiteral("Desativado"), false);
  disabledPlain->setEnabled(false);
  buttons->addWidget(disabledPlain);
  auto* primary = new QPushButton(QStringLiteral("Revisar alterações…"));
  kit::primaryActionStyle(primary);
  buttons->addWidget(primary);
  auto* primaryOff = new QPushButton(QStringLiteral("Aplicar"));
  kit::primaryActionStyle(primaryOff);
  primaryOff->setEnabled(false);
  buttons->addWidget(primaryOff);
  for (const char* label : {"Criar", "Adicionar"}) {
    auto* add = new kit::MenuActionButton;
    add->setText(QString::fromUtf8(label));
    add->setSymbol(QStringLiteral("plus"));
    // An empty menu is enough, as it is never opened here. The button is its parent and frees it.
    add->setMenu(new QMenu(add));
    buttons->addWidget(add);
  }
  buttons->addStretch();
  root->addLayout(buttons);

  root->addWidget(heading(QStringLiteral("Barra lateral (SidebarStyle), ChoiceBar, Spinner")));
  auto* sideRow = new QHBoxLayout;
  auto* sidebar = new QVBoxLayout;
  sidebar->setSpacing(2);
  QPushButton* rows[3];
  const char* names[] = {"Memórias", "Skills", "Servidores MCP"};
  const char* symbols[] = {"note.text", "square.stack.3d.up", "powerplug"};
  for (int i = 0; i < 3; ++i) {
    rows[i] = new QPushButton(QString::fromUtf8(names[i]));
    rows[i]->setIcon(kit::Symbols::icon(symbols[i], kit::Color::actionInk(), 16));
    // Only the first row is selected; the second is hovered later and the third stays at rest, so
    // the three states stand side by side.
    kit::SidebarStyle::apply(rows[i], i == 0);
    rows[i]->setFixedWidth(200);
    sidebar->addWidget(rows[i]);
  }
  sideRow->addLayout(sidebar);
  sideRow->addSpacing(24);
  auto* choices = new QVBoxLayout;
  auto* bar = new kit::ChoiceBar(
      {{QStringLiteral("light"), {}, QStringLiteral("sun.max"), QStringLiteral("Claro")},
       {QStringLiteral("dark"), {}, QStringLiteral("moon"), QStringLiteral("Escuro")},
       {QStringLiteral("system"), {}, QStringLiteral("desktopcomputer"), QStringLiteral("Sistema")}});
  // Selection goes by an entry's value, not its place: "dark" picks the second one.
  bar->setSelection(QStringLiteral("dark"));
  auto* textBar = new kit::ChoiceBar(
      {{1, QStringLiteral("7 dias")}, {2, QStringLiteral("30 dias")}, {3, QStringLiteral("90 dias")}});
  // Here too 1 is a value; it belongs to the first entry, 7 dias.
  textBar->setSelection(1);
  auto* emptyBar = new kit::ChoiceBar(
      {{1, QStringLiteral("Todos")}, {2, QStringLiteral("Claude Code")}, {3, QStringLiteral("Codex")}});
  // No entry has the value 9, so this bar shows how it looks with nothing selected.
  emptyBar->setSelection(9);
  choices->addWidget(bar);
  choices->addWidget(textBar);
  choices->addWidget(emptyBar);
  sideRow->addLayout(choices);
  sideRow->addSpacing(24);
  auto* spinners = new QHBoxLayout;
  spinners->addWidget(new kit::Spinner(kit::Spinner::Size::small));
  spinners->addWidget(new kit::Spinner(kit::Spinner::Size::mini));
  sideRow->addLayout(spinners);
  sideRow->addStretch();
  root->addLayout(sideRow);

  root->addWidget(heading(QStringLiteral("SheetHeading, Notice")));
  auto* sheets = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(new kit::SheetHeading(QStringLiteral("Nova memória"), QStringLiteral("note.text")));
  auto* narrow = new kit::SheetHeading(QStringLiteral("Adicionar servidor MCP a partir de um repositório muito longo"),
                                       QStringLiteral("powerplug"));
  // The long title does not fit in 300 px on one line, so this shows how the heading copes with
  // too little width.
  narrow->setFixedWidth(300);
  left->addWidget(narrow);
  left->addWidget(new kit::Notice(QStringLiteral("Integração atualizada. Reinicie Claude Code"), true));
  left->addWidget(
      new kit::Notice(QStringLiteral("Biblioteca ocupada. Aguarde a outra operação e tente de novo."), false));
  // The case without a message: any space or frame an empty notice takes would show between its
  // neighbours.
  left->addWidget(new kit::Notice(QString(), true));
  QString longText;
  // Twelve numbered sentences make the text taller than the notice wants to be; the numbers tell
  // how far down the visible part reaches.
  for (int i = 1; i <= 12; ++i)
    longText += QStringLiteral("Linha %1 de uma mensagem longa que rola dentro da caixa. ").arg(i);
  left->addWidget(new kit::Notice(longText, false));
  // A layout has no fixed width of its own, so the column goes into a widget that can be held at
  // 460 px and the notices wrap there.
  auto* leftBox = new QWidget;
  leftBox->setLayout(left);
  leftBox->setFixedWidth(460);
  sheets->addWidget(leftBox);
  sheets->addSpacing(24);

  auto* brand = new QVBoxLayout;
  brand->addWidget(caption(QStringLiteral("BrandMark 32, 64")));
  auto* marks = new QHBoxLayout;
  marks->addWidget(new kit::BrandMark(32));
  marks->addWidget(new kit::BrandMark(64));
  marks->addStretch();
  brand->addLayout(marks);
  brand->addWidget(caption(QStringLiteral("ProviderIcon 22, 32, 48 (e sem imagens)")));
  auto* icons = new QGridLayout;
  icons->setSpacing(6);
  QList<std::optional<kit::Provider>> providers;
  for (kit::Provider p : kit::provider::allCases()) providers << p;
  // The empty value adds a last column for an icon without a provider, labelled nenhum.
  providers << std::nullopt;
  int column = 0;
  for (const auto& p : providers) {
    // Each provider fills one column from the top: rows 0 to 2 hold the three sizes, row 3 the
    // icon without images and row 4 the name.
    int row = 0;
    for (qreal size : {22.0, 32.0, 48.0}) {
      auto* icon = new kit::ProviderIcon(p, size);
      icon->setImages(&images);
      icons->addWidget(icon, row++, column, Qt::AlignCenter);
    }
    auto* fallback = new kit::ProviderIcon(p, 32);
    // Given the empty set, the icon has to draw what it falls back to when no picture is found.
    fallback->setImages(&none);
    icons->addWidget(fallback, row++, column, Qt::AlignCenter);
    icons->addWidget(caption(p ? kit::provider::raw(*p) : QStringLiteral("nenhum")), row, column, Qt::AlignCenter);
    ++column;
  }
  brand->addLayout(icons);
  brand->addStretch();
  sheets->addLayout(brand);
  sheets->addStretch();
  root->addLayout(sheets);

  root->addWidget(heading(QStringLiteral("Símbolos")));
  auto* glyphs = new QGridLayout;
  glyphs->setHorizontalSpacing(8);
  glyphs->setVerticalSpacing(2);
  int index = 0;
  for (const QString& name : kit::Symbols::names()) {
    auto* cell = new QHBoxLayout;
    auto* glyph = new QLabel;
    glyph->setPixmap(kit::Symbols::icon(name, kit::Color::ink(), 18).pixmap(18, 18));
    cell->addWidget(glyph);
    cell->addWidget(caption(name));
    cell->addStretch();
    // Six to a row, filled from the left: the symbol with index 13 lands in row 2, column 1.
    glyphs->addLayout(cell, index / 6, index % 6);
    ++index;
  }
  root->addLayout(glyphs);
  root->addStretch();

  // Set last, when the buttons are styled and in place, so no later step of the building can reset
  // these states.
  hover(hovered);
  hover(rows[1]);
  press(pressedButton);
  return page;
}

}  // namespace

// Makes one page per scheme and stops at the first picture that cannot be written, returning
// false; pictures saved before that stay.
bool galleryShots(const ShotRun& run) {
  QDir out(run.folder);
  // Both sets are made once, outside the loop, and so outlive every page that points to them.
  kit::ProviderImages images = kit::ProviderImages::load(InstallLayout::current().resources());
  kit::ProviderImages none;
  for (kit::Scheme scheme : run.schemes) {
    // Must come before the page is built, because icons, swatches and labels take their colours
    // during construction.
    kit::Theme::setScheme(scheme);
    QWidget* page = buildPage(images, none);
    // The width is fixed and the height follows the content, so added rows make the picture taller
    // instead of squeezing the others.
    page->resize(1360, page->sizeHint().height());
    page->show();
    QTest::qWait(300);  // let the press animation finish
    QString name =
        scheme == kit::Scheme::dark ? QStringLiteral("gallery-dark.png") : QStringLiteral("gallery-light.png");
    if (!page->grab().save(out.filePath(name))) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(name)));
      return false;
    }
    std::printf("%s\n", qPrintable(out.filePath(name)));
    // Removed before the theme changes again, so no widget of the old scheme is still on screen.
    delete page;
  }
  return true;
}

}  // namespace quillbay::app
