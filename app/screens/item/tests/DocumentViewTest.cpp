/*
 * Drives the whole item page as a user would and checks what it shows and which signals it emits.
 * Each test makes an Item, opens a DocumentView on it with a manual task runner, a recording link
 * opener and a fake clock, then acts through the toolbar, the rows or follow. Results are read
 * from the widgets: the text in the content, the labels and the button tooltips. Widget pointers
 * matter too, since a page that draws its column again gets new widgets: an unchanged pointer
 * proves that nothing was redrawn, and a pointer taken earlier should not be used after a redraw.
 */
#include "app/screens/item/DocumentView.h"
#include "app/kit/ChoiceBar.h"
#include "app/kit/Kit.h"
#include "app/kit/Motion.h"
#include "app/kit/TextStyle.h"
#include "app/screens/item/CopyButton.h"
#include "app/screens/item/DocumentState.h"
#include "app/screens/reader/LazyColumn.h"
#include "app/screens/reader/LongText.h"
#include "app/screens/reader/MarkdownReader.h"
#include "app/support/Settings.h"
#include "app/testsupport/AccessibleControls.h"
#include "app/testsupport/Fakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace quillbay::app {

namespace {

using quillbay::Item;
using quillbay::Kind;

// An empty title falls back to the name, as with skills and servers here; memories pass their own
// so that title and name can be told apart.
Item item(Kind kind, std::string name, std::string body, std::vector<std::string> links = {}, std::string title = "") {
  return Item{kind, name, title.empty() ? name : title, std::move(body), "", "v", std::move(links), {}};
}

// The content is a LongText for plain and raw text but another widget for a skill's reader or a
// server's summary. Those give an empty string, so a wrong form fails the comparison instead of
// crashing.
QString shownText(DocumentView& view) {
  auto* text = qobject_cast<LongText*>(view.content());
  return text ? text->text() : QString();
}

// Searches all descendants, so labels nested in rows and groups are included.
QStringList labelTexts(QWidget* widget) {
  QStringList texts;
  for (QLabel* label : widget->findChildren<QLabel*>()) texts << label->text();
  return texts;
}

// The runner, opener and clock are members because the page is given references to them and must
// not outlive them.
struct DocumentViewTest : ::testing::Test {
  QTemporaryDir config;
  ManualTaskRunner runner;
  RecordingUrlOpener opener;
  FakeClock clock;
  void SetUp() override {
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // Qt keeps the settings folder it found first for the whole process: when the tests run in one,
    // a form chosen by an earlier test would show through.
    Settings settings;
    for (Kind kind : {Kind::memories, Kind::skills, Kind::mcps}) settings.remove(DocumentState::sourceKey(kind));
  }
  // The settings come from the test, not from the fixture, so that a test can end one Settings
  // object and open another to play a restart.
  DocumentView::Services services(Settings& settings) { return {settings, runner, opener, clock}; }
};

TEST_F(DocumentViewTest, TheModeIsRememberedPerKindAcrossARestart) {
  Item skillA = item(Kind::skills, "a", "---\nname: a\ndescription: Primeira\n---\n# A\n");
  Item skillB = item(Kind::skills, "b", "---\nname: b\ndescription: Segunda\n---\n# B\n");
  Item note = item(Kind::memories, "nota", "Texto", {}, "Nota");
  {
    // The inner scope destroys the first page and its settings before the next ones are made, so
    // the choice can survive only in what was stored.
    Settings settings;
    DocumentView page(skillA, {}, services(settings));
    EXPECT_TRUE(page.content()->findChild<MarkdownReader*>());
    // Emitting the switch's own signal runs the page's handler without a mouse; true is the value
    // of the raw segment.
    emit page.modeSwitch()->selectionChanged(true);  // the user picks "Markdown"
    EXPECT_EQ(shownText(page), QString::fromStdString(skillA.body));
  }
  Settings relaunched;
  DocumentView other(skillB, {}, services(relaunched));
  EXPECT_TRUE(other.showsSource());
  EXPECT_EQ(other.modeSwitch()->selection(), QVariant(true));
  EXPECT_EQ(shownText(other), QString::fromStdString(skillB.body));
  // The memory page uses the same settings in which skills are now set to raw, and still opens for
  // reading.
  DocumentView memory(note, {}, services(relaunched));
  EXPECT_FALSE(memory.showsSource());
  EXPECT_EQ(shownText(memory), "Texto");
}

// A skill's Markdown is parsed on the runner the page was given, and its web links open in the
// browser it was given; a link of another kind opens nothing.
TEST_F(DocumentViewTest, ASkillsReaderUsesThePagesRunnerAndBrowser) {
  Settings settings;
  DocumentView page(
      item(Kind::skills, "a", "---\nname: a\ndescription: D\n---\n[site](https://example.com/a) [rel](docs/a.md)\n"),
      {}, services(settings));
  auto* reader = page.content()->findChild<MarkdownReader*>();
  ASSERT_TRUE(reader);
  // The manual runner holds the parse until runAll, so the reader exists with no blocks yet and
  // exactly one task is queued.
  EXPECT_FALSE(reader->blocks());
  EXPECT_EQ(runner.queued(), 1);
  runner.runAll();
  ASSERT_TRUE(reader->blocks());
  // Rows are built lazily, and this page is not shown. Building them all makes sure that row 0 has
  // its label.
  reader->rows()->buildAll();
  QLabel* text = reader->rows()->row(0)->findChildren<QLabel*>().back();
  // The label's signal is emitted directly with each address. The web address reaches the opener,
  // while the relative docs/a.md is dropped, leaving one entry in the list.
  emit text->linkActivated("https://example.com/a");
  emit text->linkActivated("docs/a.md");
  EXPECT_EQ(opener.opened, QStringList{"https://example.com/a"});
}

TEST_F(DocumentViewTest, TheModeSwitchShowsEachFacesTextAndSymbol) {
  struct Case {
    Kind kind;
    QString reading, readingSymbol, raw, rawSymbol;
  };
  const Case cases[] = {
      {Kind::memories, "Leitura", "book", "Markdown", "chevron.left.forwardslash.chevron.right"},
      {Kind::skills, "Leitura", "book", "Markdown", "chevron.left.forwardslash.chevron.right"},
      {Kind::mcps, "Resumo", "list.bullet", "JSON", "curlybraces"},
  };
  // One settings object serves all three kinds, as no page here changes its mode.
  Settings settings;
  for (const Case& c : cases) {
    DocumentView page(item(c.kind, "x", "{}"), {}, services(settings));
    const auto& segments = page.modeSwitch()->segments();
    ASSERT_EQ(segments.size(), 2);
    // The segment values are the source flag itself, false for reading and true for raw, so a
    // selection can be passed straight on as the mode.
    EXPECT_EQ(segments[0].value, QVariant(false));
    EXPECT_EQ(segments[0].text, c.reading);
    EXPECT_EQ(segments[0].symbol, c.readingSymbol);
    EXPECT_EQ(segments[1].value, QVariant(true));
    EXPECT_EQ(segments[1].text, c.raw);
    EXPECT_EQ(segments[1].symbol, c.rawSymbol);
  }
}

TEST_F(DocumentViewTest, AMemoryListsItsLinksMissingOnesAndBacklinksIncludingItself) {
  Settings settings;
  Item self =
      item(Kind::memories, "plano", "Veja [[plano]], [[pauta]] e [[sumida]].", {"plano", "pauta", "sumida"}, "Plano");
  Item pauta = item(Kind::memories, "pauta", "Volta ao [[plano]].", {"plano"}, "Pauta da semana");
  DocumentView page(self, {pauta, self}, services(settings));
  ASSERT_TRUE(page.references());
  QList<QAbstractButton*> rows = page.references()->findChildren<QAbstractButton*>();
  QStringList titles;
  for (QAbstractButton* row : rows) titles << row->toolTip();
  // The first two are links in the order self lists them, plano and pauta; the last two are
  // backlinks in the order of the items passed in, pauta and then self. The missing sumida has no
  // button, so it is looked for among the labels.
  EXPECT_EQ(titles, (QStringList{"Plano", "Pauta da semana", "Pauta da semana", "Plano"}));
  QStringList texts = labelTexts(page.references());
  EXPECT_TRUE(texts.contains("[[sumida]] · Memória ausente"));
  EXPECT_TRUE(texts.contains("Nesta memória"));
  EXPECT_TRUE(texts.contains("Mencionada em"));

  std::vector<std::string> followed;
  QObject::connect(&page, &DocumentView::navigate, [&](const Item& memory) { followed.push_back(memory.id()); });
  // Index 1 is the link to pauta, the second of self's links. The signal carries the memory
  // itself, whose id joins the kind's folder and the name.
  rows[1]->click();
  EXPECT_EQ(followed, std::vector<std::string>{"memories/pauta"});

  // The raw file has no references section. The buttons in rows belong to the section this removes
  // and are not touched again.
  page.setShowsSource(true);
  EXPECT_FALSE(page.references());
  EXPECT_EQ(shownText(page), QString::fromStdString(self.source()));
}

TEST_F(DocumentViewTest, LinksAndBacklinksFollowWhatEachReloadBrings) {
  Settings settings;
  Item self = item(Kind::memories, "checklist", "Veja [[decisoes]].", {"decisoes"}, "Checklist de deploy");
  Item decisions = item(Kind::memories, "decisoes", "Texto.", {}, "Decisões da API");
  Item review = item(Kind::memories, "revisao", "Volta ao [[checklist]].", {"checklist"}, "Revisão");
  DocumentView page(self, {decisions, review}, services(settings));
  // Asks the page for its section on every call, because a redraw replaces it and a kept pointer
  // would show the old rows.
  auto rowTitles = [&] {
    QStringList titles;
    for (QAbstractButton* row : page.references()->findChildren<QAbstractButton*>()) titles << row->toolTip();
    return titles;
  };
  EXPECT_EQ(rowTitles(), (QStringList{"Decisões da API", "Revisão"}));

  // The same memories again: the section is not drawn again.
  QWidget* references = page.references();
  // An equal list must leave the very same widget in place, so the pointers are compared, not the
  // contents.
  page.follow(self, {decisions, review});
  EXPECT_EQ(page.references(), references);

  review.title = "Revisão final";
  page.follow(self, {decisions, review});
  EXPECT_EQ(rowTitles(), (QStringList{"Decisões da API", "Revisão final"}));

  // The linked memory is gone: the link shows as missing, as on a fresh page, and leads nowhere.
  page.follow(self, {review});
  EXPECT_EQ(rowTitles(), QStringList{"Revisão final"});
  EXPECT_TRUE(labelTexts(page.references()).contains("[[decisoes]] · Memória ausente"));
  // A page brought here by updates must look like one opened directly on the same data, which
  // catches anything left over from earlier drawings.
  DocumentView fresh(self, {review}, services(settings));
  EXPECT_EQ(labelTexts(page.references()), labelTexts(fresh.references()));
}

// The copy feedback and a write that leaves the form as it is keep the column (a skill's Markdown is
// not parsed again); a new form is drawn and eases in, a reload is drawn in place without the fade.
TEST_F(DocumentViewTest, TheColumnIsDrawnAgainOnlyForANewFormOrAReload) {
  // Sets reduced motion off whatever the environment says, as the fade checked at the end would
  // otherwise depend on the machine.
  kit::Motion::setForced(false);
  Settings settings;
  Item note = item(Kind::memories, "nota", "Veja [[pauta]].", {"pauta"}, "Nota");
  Item pauta = item(Kind::memories, "pauta", "Texto.", {}, "Pauta");
  DocumentView page(note, {pauta}, services(settings));
  page.resize(820, 750);
  page.show();
  QWidget* content = page.content();
  // Three actions that must not redraw: copying changes the feedback alone, reading is already the
  // current form, and the last write belongs to another kind.
  page.copy();
  page.setShowsSource(false);
  settings.setValue(DocumentState::sourceKey(Kind::skills), true);
  EXPECT_EQ(page.content(), content);
  // The fade works through a graphics effect on the viewport, so having none means that no fade
  // was started.
  EXPECT_FALSE(page.scrollArea()->viewport()->graphicsEffect());

  pauta.title = "Pauta da semana";
  page.follow(note, {pauta});
  // The note itself is unchanged. The new title of a memory it links to is enough to draw the
  // column again.
  EXPECT_NE(page.content(), content);
  EXPECT_FALSE(page.scrollArea()->viewport()->graphicsEffect());

  page.setShowsSource(true);
  EXPECT_EQ(shownText(page), QString::fromStdString(note.source()));
  // Checked straight after the switch, with no events processed in between, so the effect is still
  // in place.
  EXPECT_TRUE(page.scrollArea()->viewport()->graphicsEffect());
  // Motion is a setting of the whole process, so the value the environment asks for is put back
  // for the tests that follow.
  kit::Motion::setForced(kit::Motion::forcedBy(qgetenv("QUILLBAY_REDUCE_MOTION")));
}

TEST_F(DocumentViewTest, ReadingFormsFallBackToTheRawFileWithTheSwitchOnReading) {
  Settings settings;
  Item headerless = item(Kind::skills, "solta", "# Sem cabeçalho\n");
  DocumentView skill(headerless, {}, services(settings));
  // The fallback changes what is drawn, not the mode: the switch stays on reading, and the next
  // skill with a header still opens in its reading form.
  EXPECT_EQ(skill.modeSwitch()->selection(), QVariant(false));
  EXPECT_EQ(shownText(skill), "# Sem cabeçalho\n");

  // The command alone could be summarised, but env as an object fails the decoding, so the raw
  // JSON is shown.
  DocumentView wrongType(item(Kind::mcps, "s", "{\"command\":\"npx\",\"env\":{\"A\":\"1\"}}\n"), {},
                         services(settings));
  EXPECT_EQ(shownText(wrongType), "{\"command\":\"npx\",\"env\":{\"A\":\"1\"}}\n");
}

TEST_F(DocumentViewTest, AnHttpServerWithoutTokenOffersItsLogins) {
  Settings settings;
  // There is a url but no tokenEnv, the one combination that sets manageLogins and so brings the
  // button searched for below.
  DocumentView page(item(Kind::mcps, "linear", "{\"type\":\"http\",\"url\":\"https://mcp.linear.app/mcp\"}\n"), {},
                    services(settings));
  QSignalSpy authenticate(&page, &DocumentView::authenticate);
  QPushButton* logins = nullptr;
  for (QPushButton* button : page.content()->findChildren<QPushButton*>())
    if (button->text() == "Gerenciar logins") logins = button;
  // The pointer stays null when no button has that text, so the test stops here before the click.
  ASSERT_TRUE(logins);
  logins->click();
  EXPECT_EQ(authenticate.count(), 1);
  EXPECT_TRUE(labelTexts(page.content()).contains("Endereço HTTP"));
}

TEST_F(DocumentViewTest, CopiesTheFileTextAndActionsOnlySignal) {
  Settings settings;
  Item note = item(Kind::memories, "nota", "Texto", {}, "Nota");
  DocumentView page(note, {}, services(settings));
  page.copy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "# Nota\n\nTexto\n");
  EXPECT_TRUE(page.state().copied());
  // The button follows the state's feedback: label and symbol change with the copy and return once
  // the clock has passed the full duration.
  EXPECT_EQ(page.copyButton()->toolTip(), "Copiado");
  EXPECT_EQ(page.copyButton()->symbol(), "checkmark");
  clock.advance(std::chrono::milliseconds(CopyFeedback::duration));
  EXPECT_FALSE(page.state().copied());
  EXPECT_EQ(page.copyButton()->toolTip(), "Copiar conteúdo do arquivo");
  EXPECT_EQ(page.copyButton()->symbol(), "doc.on.doc");

  QSignalSpy edit(&page, &DocumentView::edit);
  QSignalSpy reveal(&page, &DocumentView::reveal);
  QSignalSpy remove(&page, &DocumentView::deleteRequested);
  // The menu is found in the page without being opened, and its actions are triggered directly.
  // The entry at index 1 is only counted, not examined.
  QList<QAction*> entries = page.findChild<QMenu*>()->actions();
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0]->text(), "Mostrar no gerenciador de arquivos");
  EXPECT_EQ(entries[2]->text(), "Excluir…");
  entries[0]->trigger();
  entries[2]->trigger();
  for (QPushButton* button : page.findChildren<QPushButton*>())
    if (button->accessibleName() == "Editar") button->click();
  // Exactly one of each, so no action sets off another's signal as well and no second button named
  // "Editar" was clicked.
  EXPECT_EQ(edit.count(), 1);
  EXPECT_EQ(reveal.count(), 1);
  EXPECT_EQ(remove.count(), 1);
}

// Through assistive technology: every control of the page is named and usable; a link row presses
// as a click does, and pressing "Markdown" in the named mode switch shows the raw file.
TEST_F(DocumentViewTest, AssistiveTechnologyFollowsALinkAndSwitchesTheMode) {
  Settings settings;
  Item self = item(Kind::memories, "plano", "Veja [[pauta]].", {"pauta"}, "Plano");
  Item pauta = item(Kind::memories, "pauta", "Texto.", {}, "Pauta da semana");
  DocumentView page(self, {pauta, self}, services(settings));
  page.resize(820, 750);
  page.show();
  // Handles the events that showing the page has queued, so that layout and visibility are settled
  // before the controls are inspected.
  QApplication::processEvents();
  EXPECT_TRUE(accessible::unusableControls(&page).isEmpty())
      << accessible::unusableControls(&page).join('\n').toStdString();

  std::vector<std::string> followed;
  QObject::connect(&page, &DocumentView::navigate, [&](const Item& memory) { followed.push_back(memory.id()); });
  // value(0) gives null for an empty list, where indexing would be invalid, so a missing row is
  // reported by the next line.
  QAbstractButton* row = page.references()->findChildren<QAbstractButton*>().value(0);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(accessible::of(row)->text(QAccessible::Name), "Pauta da semana");
  ASSERT_TRUE(accessible::act(accessible::of(row), QAccessibleActionInterface::pressAction()));
  // The press may take effect after act has returned, so the test waits for the signal, at most
  // two seconds, and goes on as soon as it arrives.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !followed.empty(); }, 2000));
  EXPECT_EQ(followed, std::vector<std::string>{"memories/pauta"});

  EXPECT_EQ(accessible::of(page.modeSwitch())->text(QAccessible::Name), "Exibição");
  // The segment is picked by its visible label inside the named switch, and the press must reach
  // the same mode change as a choice made by mouse.
  ASSERT_TRUE(accessible::press(page.modeSwitch(), "Markdown"));
  EXPECT_TRUE(page.showsSource());
  EXPECT_EQ(shownText(page), QString::fromStdString(self.source()));
}

}  // namespace

}  // namespace quillbay::app
