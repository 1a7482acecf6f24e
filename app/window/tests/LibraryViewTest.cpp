/*
 * Drives the whole window, sidebar, list and detail column, by clicks, keys and assistive
 * technology, and checks widgets and state against each other. In most tests RecordingScreens
 * stands where the real pages would be and keeps the inputs it is handed, so a test calls their
 * callbacks and sets their bindings as a page would. Tasks wait until a test runs them, which
 * makes the time during a reload, removal or import visible. Two tests instead run LibraryWindow
 * on its real services, found through QUILLBAY_HOME, and have to wait for results.
 */
#include "app/testsupport/AccessibleControls.h"
#include "app/testsupport/SteppedAnimations.h"
#include "app/window/tests/RecordingScreens.h"
#include "app/window/tests/WindowFixture.h"

#include "app/kit/ActionStyle.h"
#include "app/kit/ChoiceBar.h"
#include "app/kit/Motion.h"
#include "app/kit/PlainButton.h"
#include "app/kit/Veil.h"
#include "app/screens/usage/UsageView.h"
#include "app/support/UrlOpener.h"
#include "app/window/DetailColumn.h"
#include "app/window/ItemListColumn.h"
#include "app/window/ItemListModel.h"
#include "app/window/ItemRowDelegate.h"
#include "app/window/KindEmptyState.h"
#include "app/window/LibraryView.h"
#include "app/window/LibraryWindow.h"
#include "app/window/SearchField.h"
#include "app/window/Sidebar.h"
#include "app/window/UnavailableNotice.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTest>
#include <QToolButton>

namespace quillbay::app {

using quillbay::Agent;
using quillbay::Draft;
using quillbay::Item;
using quillbay::Kind;

namespace {

class LibraryViewTest : public WindowFixture {
protected:
  RecordingScreens screens;
  std::unique_ptr<LibraryView> view;

  // The view was built on the fixture's state, so it is destroyed before the fixture takes its own
  // parts down.
  void TearDown() override {
    view.reset();
    WindowFixture::TearDown();
  }

  // The window on the library as it is, shown at `width` x 750 and with its first reload ended
  // unless `held`.
  LibraryView& open(Kind kind = Kind::memories, int width = 1180, bool held = false) {
    make(kind);
    // The view exists before the state is told it was shown, so it follows the first reload from
    // its start. With `held` that reload stays queued, and the caller runs it when ready.
    view = std::make_unique<LibraryView>(*state, screens, LibraryView::Options{"/casa/.quillbay/library"});
    view->resize(width, 750);
    view->show();
    state->shown();
    if (!held) tasks.runAll();
    QApplication::processEvents();
    return *view;
  }

  // Reads the titles through the model the list view draws from, so an assertion covers what is on
  // screen and not just the state behind it.
  QStringList rowTitles() const {
    QStringList titles;
    ItemListModel* model = view->list()->model();
    for (int row = 0; row < model->rowCount(); ++row) titles << model->index(row).data().toString();
    return titles;
  }

  // Gives an empty text unless exactly one row is selected, so a lost or doubled selection fails
  // the comparison.
  QString selectedRowId() const {
    const QModelIndexList rows = view->list()->listView()->selectionModel()->selectedIndexes();
    return rows.size() == 1 ? rows.front().data(ItemListModel::IdRole).toString() : QString();
  }

  QLineEdit* searchText() const { return view->list()->searchField()->editor(); }

  // Finds a button by its exact label, as a user would, and gives null when the dialog has none.
  static QPushButton* button(QMessageBox* box, const QString& text) {
    for (QAbstractButton* candidate : box->buttons())
      if (candidate->text() == text) return static_cast<QPushButton*>(candidate);
    return nullptr;
  }
};

TEST_F(LibraryViewTest, ASearchMatchingNothingShowsNoResultsAndClearingItSelectsTheFirstMatch) {
  // Ages run from oldest to newest here, so the list shows them in reverse and “Padrões” is
  // selected first.
  memory("um", "Deploy às sextas", 30);
  memory("dois", "Revisão", 20);
  memory("tres", "Padrões", 10);
  LibraryView& window = open();
  EXPECT_EQ(rowTitles(), (QStringList{"Padrões", "Revisão", "Deploy às sextas"}));
  EXPECT_EQ(selectedRowId(), "memories/tres");
  EXPECT_EQ(window.detail()->content(), DetailContent::itemPage);

  QTest::keyClicks(searchText(), "zzz");
  EXPECT_EQ(state->itemList().filter(), "zzz");
  EXPECT_TRUE(rowTitles().isEmpty());
  // With no match there is nothing to move the selection to, so it is emptied. That is what lets
  // the detail column leave the item page and show the notice.
  EXPECT_FALSE(state->itemList().selection().has_value());
  EXPECT_TRUE(window.list()->notice()->isVisibleTo(&window));
  EXPECT_EQ(window.list()->notice()->text(), "Nenhum resultado");
  ASSERT_EQ(window.detail()->content(), DetailContent::noResults);
  UnavailableNotice* notice = window.detail()->noResults();
  EXPECT_EQ(notice->title()->text(), "Nenhum resultado");
  EXPECT_EQ(notice->description()->text(), "Tente outro título, identificador ou trecho do texto.");
  ASSERT_NE(notice->action(), nullptr);
  EXPECT_EQ(notice->action()->text(), "Limpar busca");

  // One click has to travel through the state and back: the filter is emptied, the field follows
  // it, the rows return and, as nothing was selected, the first one is chosen.
  notice->action()->click();
  EXPECT_EQ(state->itemList().filter(), "");
  EXPECT_EQ(searchText()->text(), "");
  EXPECT_EQ(rowTitles().size(), 3);
  EXPECT_EQ(state->itemList().selection(), "memories/tres");
  EXPECT_EQ(selectedRowId(), "memories/tres");
  EXPECT_EQ(window.detail()->content(), DetailContent::itemPage);

  // A search that hides the selection moves it to the first match; the list follows each keystroke.
  QTest::keyClicks(searchText(), "rev");
  EXPECT_EQ(rowTitles(), QStringList{"Revisão"});
  // “Padrões” was selected and no longer matches, so the selection moves to the one row left, and
  // the page recorded last is that row's.
  EXPECT_EQ(selectedRowId(), "memories/dois");
  EXPECT_EQ(screens.itemPages.back().item.name, "dois");
}

TEST_F(LibraryViewTest, EscapeEmptiesTheSearchAndGivesTheFocusAwayTheClearButtonKeepsIt) {
  memory("um", "Um", 10);
  LibraryView& window = open();
  // Qt gives keyboard focus within the active window, so without this the hasFocus checks would
  // fail for reasons unrelated to the field.
  window.activateWindow();
  SearchField* field = window.list()->searchField();
  EXPECT_EQ(searchText()->placeholderText(), "Buscar em Memórias");
  EXPECT_FALSE(field->clearButton()->isVisibleTo(field));

  field->searchButton()->click();
  EXPECT_TRUE(searchText()->hasFocus());
  // The state mirrors the field's focus, so both are checked whenever the focus should change.
  EXPECT_TRUE(state->itemList().searchFocused());
  QTest::keyClicks(searchText(), "u");
  EXPECT_TRUE(field->clearButton()->isVisibleTo(field));
  field->clearButton()->click();
  EXPECT_EQ(state->itemList().filter(), "");
  // Clearing by the button is a step within a search, so typing can go on. Escape, below, ends the
  // search and also lets the focus go.
  EXPECT_TRUE(searchText()->hasFocus());
  EXPECT_FALSE(field->clearButton()->isVisibleTo(field));

  QTest::keyClicks(searchText(), "um");
  QTest::keyClick(searchText(), Qt::Key_Escape);
  EXPECT_EQ(state->itemList().filter(), "");
  EXPECT_EQ(searchText()->text(), "");
  EXPECT_FALSE(searchText()->hasFocus());
  EXPECT_FALSE(state->itemList().searchFocused());

  // Switching kind clears the search and changes the placeholder.
  QTest::keyClicks(searchText(), "x");
  state->navigation().navigate(Page::library(Kind::skills));
  EXPECT_EQ(searchText()->text(), "");
  EXPECT_EQ(searchText()->placeholderText(), "Buscar em Skills");
}

TEST_F(LibraryViewTest, AnEmptyKindShowsItsEmptyStateWithItsOwnButtons) {
  LibraryView& window = open(Kind::mcps);
  ASSERT_EQ(window.detail()->content(), DetailContent::kindEmpty);
  EXPECT_EQ(window.list()->notice()->text(), "Nenhum item");
  KindEmptyState* empty = window.detail()->kindEmpty();
  EXPECT_EQ(empty->titleLabel()->text(), "Servidores MCP");
  EXPECT_EQ(empty->addButton()->text(), "Adicionar MCP");
  ASSERT_NE(empty->createButton(), nullptr);
  EXPECT_EQ(empty->createButton()->text(), "Criar manualmente…");

  empty->createButton()->click();
  ASSERT_TRUE(state->navigation().panel().has_value());
  // A blank draft carries its kind and no original. The same value must reach the editor as
  // `original`, since the sheet is built from the navigation's panel.
  EXPECT_EQ(state->navigation().panel()->draft(), Draft::init(Kind::mcps, "", std::nullopt));
  ASSERT_TRUE(screens.editorInputs.has_value());
  EXPECT_EQ(screens.editorInputs->original, Draft::init(Kind::mcps, "", std::nullopt));
  ASSERT_TRUE(screens.sheet);
  EXPECT_TRUE(screens.sheet->isVisible());
  // Rejecting the dialog must reach the navigation too; a panel left behind would make the window
  // believe a sheet is still open.
  screens.sheet->reject();
  EXPECT_FALSE(state->navigation().panel().has_value());

  // The add button opens the import sheet of the kind, with the names installed.
  empty->addButton()->click();
  ASSERT_TRUE(screens.marketplaceInputs.has_value());
  EXPECT_EQ(screens.marketplaceInputs->kind, Kind::mcps);
  screens.sheet->reject();
  // A closed sheet asks for a reload. It has to end before the next check, because an empty list
  // that is reloading shows nothing in the detail column, not the kind's empty state.
  tasks.runAll();

  // Memories have no "Criar manualmente…"; "Configurar Claude Code e Codex" opens the agents page.
  state->navigation().navigate(Page::library(Kind::memories));
  ASSERT_EQ(window.detail()->content(), DetailContent::kindEmpty);
  // Asked for again because the kind has changed; the earlier pointer belongs to what was shown
  // for servers.
  empty = window.detail()->kindEmpty();
  // Memories are created by the main button itself, so there is no second one, and code that uses
  // createButton has to allow for null.
  EXPECT_EQ(empty->createButton(), nullptr);
  EXPECT_EQ(empty->addButton()->text(), "Nova memória");
  EXPECT_EQ(empty->agentsButton()->text(), "Configurar Claude Code e Codex");
  empty->agentsButton()->click();
  EXPECT_EQ(state->navigation().page(), Page::agents());
}

TEST_F(LibraryViewTest, TheDetailStaysEmptyWhileTheFirstReloadIsHeld) {
  memory("um", "Um", 10);
  LibraryView& window = open(Kind::memories, 1180, true);
  EXPECT_TRUE(state->itemList().loading());
  // Until the first listing ends it is not known whether the library is empty. Showing the empty
  // state now would make it flash by before the items arrive.
  EXPECT_EQ(window.detail()->content(), DetailContent::nothing);
  EXPECT_TRUE(window.list()->spinner()->isVisibleTo(&window));
  EXPECT_FALSE(window.list()->notice()->isVisibleTo(&window));
  EXPECT_FALSE(window.list()->addButton()->isEnabled());  // the header waits for the reload
  // The search stays usable because it filters what is in memory, while adding has to wait for the
  // listing.
  EXPECT_TRUE(searchText()->isEnabled());

  tasks.runAll();
  EXPECT_FALSE(window.list()->spinner()->isVisibleTo(&window));
  EXPECT_EQ(window.detail()->content(), DetailContent::itemPage);
  EXPECT_TRUE(window.list()->addButton()->isEnabled());

  // A later reload over a list that has items keeps showing them.
  state->refresh();
  // The same `loading` flag is set again, but the selection outranks it, so the page stays, and
  // the spinner is kept for a list with no rows.
  EXPECT_EQ(window.detail()->content(), DetailContent::itemPage);
  EXPECT_FALSE(window.list()->spinner()->isVisibleTo(&window));
  tasks.runAll();
}

TEST_F(LibraryViewTest, TheContextMenuActsOnTheClickedRowNotOnTheSelection) {
  memory("um", "Um", 20);
  memory("dois", "Dois", 10);
  LibraryView& window = open();
  ASSERT_EQ(selectedRowId(), "memories/dois");

  // A right-click leaves the selection where it was.
  QListView* list = window.list()->listView();
  // “Dois” is newer and takes row 0, so row 1 is “Um”, the row that is not selected.
  const QRect second = list->visualRect(window.list()->model()->index(1));
  QTest::mousePress(list->viewport(), Qt::RightButton, {}, second.center());
  QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, second.center());
  EXPECT_EQ(selectedRowId(), "memories/dois");

  // The menu is built for an item handed to it, not for the selection. It is asked for directly,
  // so no popup has to be opened and its entries can be triggered by position.
  QMenu* menu = window.list()->rowMenu(*window.list()->model()->item(1));
  QStringList entries;
  for (QAction* action : menu->actions()) entries << (action->isSeparator() ? "—" : action->text());
  EXPECT_EQ(entries, (QStringList{"Editar", "Mostrar no gerenciador de arquivos", "—", "Excluir…"}));
  menu->actions().last()->trigger();
  ASSERT_TRUE(state->deletion().has_value());
  EXPECT_EQ(state->deletion()->name, "um");
  // The deletion now refers to “um” while the selection still rests on “dois”: the two must not be
  // tied together.
  EXPECT_EQ(state->itemList().selection(), "memories/dois");

  QMessageBox* dialog = window.deletionDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->text(), "Mover para a lixeira local?");
  EXPECT_EQ(dialog->informativeText(), "A exclusão de “Um” será enviada na próxima sincronização Git.");
  ASSERT_NE(button(dialog, "Mover para a lixeira"), nullptr);
  button(dialog, "Mover para a lixeira")->click();
  // Runs the removal and the reload that follows it; until then the row would still be listed.
  tasks.runAll();
  EXPECT_FALSE(state->deletion().has_value());
  EXPECT_EQ(rowTitles(), QStringList{"Dois"});

  // "Editar" and "Mostrar no gerenciador…" act on their row too.
  window.list()->rowMenu(*window.list()->model()->item(0))->actions()[0]->trigger();
  ASSERT_TRUE(state->navigation().panel().has_value());
  EXPECT_EQ(state->navigation().panel()->draft()->name, "dois");
  screens.sheet->reject();
  tasks.runAll();
  window.list()->rowMenu(*window.list()->model()->item(0))->actions()[1]->trigger();
  ASSERT_EQ(files.revealed.size(), 1u);
  EXPECT_EQ(files.revealed.front().filename(), "dois.md");
}

TEST_F(LibraryViewTest, SidebarCountsUseThePtBrGroupingAndVanishAtZero) {
  memory("um", "Um", 10);
  skill("pdf", 5);
  LibraryView& window = open();
  Sidebar* sidebar = window.sidebar();
  EXPECT_EQ(sidebar->row(Page::library(Kind::memories))->countText(), "1");
  EXPECT_EQ(sidebar->row(Page::library(Kind::skills))->countText(), "1");
  // A count of zero is an empty text, so a kind without items shows no number at all.
  EXPECT_EQ(sidebar->row(Page::library(Kind::mcps))->countText(), "");
  // Counts ignore the search.
  QTest::keyClicks(searchText(), "zzz");
  EXPECT_EQ(sidebar->row(Page::library(Kind::memories))->countText(), "1");

  // Sets the counts directly, as a library of 1234 memories would be slow to build. The first
  // value goes to memories and the second to skills.
  sidebar->setCounts(1234, 0, 1);
  EXPECT_EQ(sidebar->row(Page::library(Kind::memories))->countText(), "1.234");
  EXPECT_EQ(sidebar->row(Page::library(Kind::skills))->countText(), "");
  EXPECT_EQ(sidebar->row(Page::usage())->countText(), "");
  EXPECT_EQ(sidebar->row(Page::usage())->toolTip(), "Uso");
  // The path comes from the view's options, not from the library under test, which is why it
  // differs from the temporary folder.
  EXPECT_EQ(sidebar->libraryButton()->toolTip(), "Mostrar no gerenciador de arquivos — /casa/.quillbay/library");
}

TEST_F(LibraryViewTest, TheColumnsKeepTheirWidthRulesAtTheMinimumAndInAWideWindow) {
  memory("um", "Um", 10);
  LibraryView& window = open(Kind::memories, 960);
  QSplitter* split = window.librarySplit();
  const int area = split->width();  // the detail column less nothing: the split fills it
  EXPECT_GE(window.sidebar()->width(), 216);
  EXPECT_LE(window.sidebar()->width(), 276);
  EXPECT_EQ(window.list()->minimumWidth(), 262);
  // The same arithmetic as the column rules, with one pixel for the divider. An area of 735, for
  // example, leaves 735 - 1 - 390 = 344, which lies between 262 and 410 and becomes the cap.
  // Computing it from the real area keeps the test independent of the sidebar's exact width.
  EXPECT_EQ(window.list()->maximumWidth(), std::min(std::max(area - 1 - 390, 262), 410));
  EXPECT_GE(window.detail()->width(), 390);
  // The list starts at its preferred 302 and is narrower only if the cap is.
  EXPECT_EQ(window.list()->width(), std::min(302, window.list()->maximumWidth()));

  view->resize(1800, 750);
  QApplication::processEvents();
  EXPECT_EQ(window.list()->maximumWidth(), 410);
  // The list keeps its 302 when the window grows; the extra width goes to the detail column.
  EXPECT_EQ(window.list()->width(), 302);
  EXPECT_EQ(split->width(), 1800 - window.sidebar()->width() - 1);
  EXPECT_EQ(window.list()->width() + 1 + window.detail()->width(), split->width());
  // Dragged as wide as it goes, the list stops at 410.
  split->setSizes({700, split->width() - 701});
  QApplication::processEvents();
  EXPECT_EQ(window.list()->width(), 410);

  // On the other pages the screen takes the detail column, at most 924 wide.
  state->navigation().navigate(Page::usage());
  ASSERT_TRUE(screens.page);
  QApplication::processEvents();
  // Even with the sidebar at its widest, 1800 - 276 - 1 = 1523 pixels remain, well over 924, so
  // the cap decides the width here. The position below gives the margins around the page.
  EXPECT_EQ(screens.page->width(), 924);
  EXPECT_EQ(screens.page->pos(), QPoint(32, 24));
}

TEST_F(LibraryViewTest, TheDiscardQuestionKeepsOrDropsTheAgentsChanges) {
  LibraryView& window = open();
  state->navigation().navigate(Page::agents());
  ASSERT_TRUE(screens.agentInputs.has_value());
  // The page reports unsaved changes through this binding. The navigation keeps the flag and holds
  // back a change of page while it is set.
  screens.agentInputs->hasChanges.set(true);
  EXPECT_TRUE(state->navigation().hasChanges());

  window.sidebar()->row(Page::library(Kind::skills))->click();
  // The click has not moved the window: the wanted page waits in `pending` until the question is
  // answered.
  EXPECT_EQ(state->navigation().page(), Page::agents());
  QMessageBox* dialog = window.discardDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->text(), "Descartar alterações de acesso?");
  EXPECT_EQ(dialog->informativeText(), "As alterações ainda não foram aplicadas ao agente.");
  ASSERT_NE(button(dialog, "Descartar e sair"), nullptr);
  ASSERT_NE(button(dialog, "Continuar editando"), nullptr);

  button(dialog, "Continuar editando")->click();
  EXPECT_EQ(state->navigation().page(), Page::agents());
  EXPECT_TRUE(state->navigation().hasChanges());
  // Staying must also forget the page that was waiting, or a later answer could go to a place the
  // user has given up.
  EXPECT_FALSE(state->navigation().pending().has_value());
  EXPECT_EQ(window.discardDialog(), nullptr);

  window.sidebar()->row(Page::library(Kind::skills))->click();
  ASSERT_NE(window.discardDialog(), nullptr);
  button(window.discardDialog(), "Descartar e sair")->click();
  // The held page opens without a second click, and the flag is cleared with it, since the changes
  // belonged to the page that was left.
  EXPECT_EQ(state->navigation().page(), Page::library(Kind::skills));
  EXPECT_FALSE(state->navigation().hasChanges());
  EXPECT_EQ(window.discardDialog(), nullptr);
}

TEST_F(LibraryViewTest, SavingAndAddingSelectTheItemAndClearTheSearch) {
  memory("um", "Um", 20);
  skill("pdf", 10);
  LibraryView& window = open();
  QTest::keyClicks(searchText(), "zzz");

  window.list()->addButton()->click();
  ASSERT_TRUE(screens.editorInputs.has_value());
  EXPECT_EQ(screens.editorInputs->original, Draft::init(Kind::memories, "", std::nullopt));
  // The editor saves, tells the window, then closes itself.
  const Item saved = library.save(Kind::memories, "nova", "Nova", "Texto.", std::nullopt);
  // Called while the sheet is still open. The item must appear, be selected and be counted at
  // once, with no reload in between; the search “zzz” would hide it, so that is emptied too.
  screens.editorInputs->didSave(saved);
  EXPECT_EQ(state->itemList().items().front().id(), "memories/nova");
  EXPECT_EQ(state->itemList().filter(), "");
  EXPECT_EQ(searchText()->text(), "");
  EXPECT_EQ(state->itemList().selection(), "memories/nova");
  EXPECT_EQ(selectedRowId(), "memories/nova");
  EXPECT_EQ(window.sidebar()->row(Page::library(Kind::memories))->countText(), "2");
  // Accepting ends the sheet the same way rejecting does: the panel is dropped and a reload is
  // queued.
  screens.sheet->accept();
  EXPECT_FALSE(state->navigation().panel().has_value());
  tasks.runAll();  // the reload after the sheet keeps the selection
  EXPECT_EQ(state->itemList().selection(), "memories/nova");

  state->navigation().navigate(Page::library(Kind::skills));
  QTest::keyClicks(searchText(), "zzz");
  window.list()->addButton()->click();
  ASSERT_TRUE(screens.marketplaceInputs.has_value());
  EXPECT_EQ(screens.marketplaceInputs->kind, Kind::skills);
  // The names already in the library go along, so the import sheet can tell which of its entries
  // are installed.
  EXPECT_EQ(screens.marketplaceInputs->installed, std::set<std::string>{"pdf"});
  skill("docx", 0);
  // Saving earlier had already set the next sync to three seconds after the old time. Moving the
  // clock makes the check below fail unless adding sets it again.
  clock.advance(std::chrono::seconds(30));
  // The skill was written to disk behind the window's back, so the selection names an item that
  // has not been listed. The row is checked after the tasks have run.
  screens.marketplaceInputs->added("skills/docx");
  EXPECT_EQ(state->itemList().filter(), "");
  EXPECT_EQ(state->itemList().selection(), "skills/docx");
  EXPECT_EQ(state->syncStatus().nextSync(), clock.current.addSecs(3));
  screens.sheet->reject();
  tasks.runAll();
  EXPECT_EQ(selectedRowId(), "skills/docx");
  // Age 0 against 10 puts “docx” first.
  EXPECT_EQ(rowTitles(), (QStringList{"docx", "pdf"}));
}

TEST_F(LibraryViewTest, TheAddMenuEntriesOpenABlankItemOfTheirKind) {
  LibraryView& window = open(Kind::skills);
  EXPECT_EQ(window.list()->addButton()->text(), "Adicionar");
  EXPECT_EQ(window.list()->addButton()->toolTip(), "Adicionar skills (Ctrl+N)");
  EXPECT_EQ(window.list()->importButton()->toolTip(), "Importar (Ctrl+O)");
  EXPECT_EQ(window.list()->reloadButton()->toolTip(), "Atualizar biblioteca (Ctrl+R)");
  QStringList entries;
  // The entries are the three kinds in a fixed order, whichever kind is shown, so index 1 below is
  // the skill.
  for (QAction* action : window.list()->addMenu()->actions()) entries << action->text();
  EXPECT_EQ(entries, (QStringList{"Nova memória", "Nova skill", "Novo servidor MCP"}));
  window.list()->addMenu()->actions()[1]->trigger();
  ASSERT_TRUE(state->navigation().panel().has_value());
  EXPECT_EQ(state->navigation().panel()->draft(), Draft::init(Kind::skills, "", std::nullopt));
  screens.sheet->reject();
  tasks.runAll();

  state->navigation().navigate(Page::library(Kind::memories));
  // Label and tooltip depend on the kind: memories are written by hand and get “Criar”, while
  // skills are brought in and get “Adicionar”.
  EXPECT_EQ(window.list()->addButton()->text(), "Criar");
  EXPECT_EQ(window.list()->addButton()->toolTip(), "Nova memória (Ctrl+N)");
}

TEST_F(LibraryViewTest, TheItemPagesCallbacksReachTheWindow) {
  memory("um", "Um", 20);
  memory("dois", "Dois", 10);
  server("docs", 5);
  LibraryView& window = open();
  ASSERT_EQ(screens.itemPages.size(), 1u);
  // A copy, because selecting another item records a further page, and a reference into the list
  // might not survive that.
  ItemPageInputs page = screens.itemPages.back();
  EXPECT_EQ(page.item.name, "dois");
  ASSERT_NE(page.items, nullptr);
  EXPECT_EQ(page.items->size(), 3u);  // every kind, for links and backlinks

  // A link to a memory hidden by the search selects it and clears the search.
  QTest::keyClicks(searchText(), "dois");
  // The search “dois” hides “um”. Following a link has to empty the search first, or the chosen
  // item would be selected without a row to show it.
  page.navigate(*library.memory("um"));
  EXPECT_EQ(state->itemList().filter(), "");
  EXPECT_EQ(state->itemList().selection(), "memories/um");
  EXPECT_EQ(screens.itemPages.back().item.name, "um");

  page = screens.itemPages.back();
  page.edit();
  ASSERT_TRUE(state->navigation().panel().has_value());
  EXPECT_EQ(state->navigation().panel()->draft(), Draft::editing(page.item));
  screens.sheet->reject();
  tasks.runAll();

  // Taken again from the last record after the reload, so the callbacks used next are those of the
  // page on screen.
  page = screens.itemPages.back();
  page.reveal();
  ASSERT_EQ(files.revealed.size(), 1u);
  EXPECT_EQ(files.revealed.front().filename(), "um.md");
  page.remove();
  ASSERT_TRUE(state->deletion().has_value());
  EXPECT_EQ(state->deletion()->name, "um");
  // Rejecting the dialog counts as an answer: the deletion is dropped and the file stays.
  window.deletionDialog()->reject();
  EXPECT_FALSE(state->deletion().has_value());
  page.authenticate();
  EXPECT_EQ(state->navigation().page(), Page::authentication());
  EXPECT_EQ(window.window()->windowTitle(), "Logins MCP");
}

TEST_F(LibraryViewTest, TheItemPageIsKeptWhileTheSameItemStaysAndRebuiltForANewerCopy) {
  memory("um", "Um", 20);
  memory("dois", "Dois", 10);
  LibraryView& window = open();
  // The widget's address is the evidence: the same pointer after a reload means that the page,
  // with its scroll position and other state, was not built again.
  QWidget* first = window.detail()->itemPage();
  ASSERT_NE(first, nullptr);
  state->refresh();
  tasks.runAll();
  EXPECT_EQ(window.detail()->itemPage(), first);
  EXPECT_EQ(screens.itemPages.size(), 1u);

  // Edited elsewhere: the page takes the newer copy, or a fresh page shows it.
  library.save(Kind::memories, "dois", "Dois editado", "Novo texto.", library.memory("dois")->version);
  state->refresh();
  tasks.runAll();
  // The changed item was offered to the page once. `takesUpdates` is not set in this test, so the
  // offer is declined and a second page is built to show the newer copy.
  EXPECT_EQ(screens.updates, 1);
  EXPECT_EQ(screens.itemPages.size(), 2u);
  EXPECT_EQ(screens.itemPages.back().item.title, "Dois editado");

  state->itemList().setSelection("memories/um");
  // Another item gets its own page without an update being offered, since the old page belongs to
  // a different item.
  EXPECT_EQ(screens.itemPages.size(), 3u);
  EXPECT_EQ(screens.itemPages.back().item.name, "um");
}

TEST_F(LibraryViewTest, TheItemPageIsGivenEachReloadThatChangesWhatItsLinksReach) {
  save(Kind::memories, "decisoes", "Decisões da API", "Texto.", 40);
  save(Kind::memories, "solta", "Solta", "Sem ligações.", 30);
  save(Kind::memories, "revisao", "Revisão", "Volta ao [[checklist]].", 20);
  save(Kind::memories, "checklist", "Checklist de deploy", "Veja [[decisoes]].", 10);
  // Makes the recorded page accept what it is offered, so the tests below count updates while the
  // page itself stays the same.
  screens.takesUpdates = true;
  LibraryView& window = open();
  ASSERT_EQ(state->itemList().selection(), "memories/checklist");
  QWidget* page = window.detail()->itemPage();
  // Works out the related memories from the inputs recorded last, as the page would. After an
  // accepted update those inputs are the new ones, so an outdated title here means the page was
  // not told.
  auto relatedNames = [&] {
    std::vector<std::string> names;
    for (const Item& related : relatedMemories(screens.itemPages.back().item, *screens.itemPages.back().items))
      names.push_back(related.name + ":" + related.title);
    return names;
  };
  // Library order, newest first: “revisao” (20) links to the item and “decisoes” (40) is linked
  // from it. “solta” has no link either way and is left out.
  EXPECT_EQ(relatedNames(), (std::vector<std::string>{"revisao:Revisão", "decisoes:Decisões da API"}));

  // A memory it neither links to nor is linked from changes: nothing to give.
  library.save(Kind::memories, "solta", "Solta editada", "Sem ligações.", library.memory("solta")->version);
  state->refresh();
  tasks.runAll();
  // The reload did bring a newer “solta”, but the page would look the same, so it is left alone.
  EXPECT_EQ(screens.updates, 0);

  // Another program retitles the memory that mentions it.
  library.save(Kind::memories, "revisao", "Revisão final", "Volta ao [[checklist]].",
               library.memory("revisao")->version);
  state->refresh();
  tasks.runAll();
  // The page's own item has not changed. The update comes from a changed title among its related
  // memories, which a comparison of the item alone would miss.
  EXPECT_EQ(screens.updates, 1);
  EXPECT_EQ(relatedNames(), (std::vector<std::string>{"revisao:Revisão final", "decisoes:Decisões da API"}));

  // The linked memory is deleted from the list, with the page still on the selected item.
  state->requestDeletion(*library.memory("decisoes"));
  state->confirmDeletion();
  tasks.runAll();
  QApplication::processEvents();
  EXPECT_EQ(state->itemList().selection(), "memories/checklist");
  EXPECT_EQ(screens.updates, 2);
  // “decisoes” is still named in the text but has no item, so it drops out of the related
  // memories.
  EXPECT_EQ(relatedNames(), (std::vector<std::string>{"revisao:Revisão final"}));
  EXPECT_EQ(window.detail()->itemPage(), page);
  EXPECT_EQ(screens.itemPages.size(), 1u);
}

// The same with this build's item page: the deleted memory shows as missing on the page that stays.
TEST_F(LibraryViewTest, TheItemPageShowsALinkToADeletedMemoryAsMissing) {
  save(Kind::memories, "decisoes", "Decisões da API", "Texto.", 20);
  save(Kind::memories, "checklist", "Checklist de deploy", "Veja [[decisoes]].", 10);
  struct : UrlOpener {
    bool open(const QString&) override { return false; }
  } opener;
  // The real pages on the fixture's services. Declared before the window, which keeps using them,
  // so that they are destroyed after it.
  AppScreens built(AppScreens::Services{*settings, tasks, opener, gateway, picker, clock});
  make();
  LibraryView window(*state, built, LibraryView::Options{"/casa/.quillbay/library"});
  window.resize(1180, 750);
  window.show();
  state->shown();
  tasks.runAll();
  QApplication::processEvents();
  // Becomes null if the page is destroyed, so the comparison at the end cannot be satisfied by a
  // new widget that happens to get the old address.
  QPointer<QWidget> page = window.detail()->itemPage();
  ASSERT_TRUE(page);
  // Collects label texts and the buttons' accessible names together, since a related memory may be
  // drawn as either.
  auto shown = [&] {
    QStringList texts;
    for (QLabel* label : page->findChildren<QLabel*>()) texts << label->text();
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) texts << button->accessibleName();
    return texts;
  };
  EXPECT_TRUE(shown().contains("Decisões da API"));

  state->requestDeletion(*library.memory("decisoes"));
  state->confirmDeletion();
  tasks.runAll();
  // Widgets given to deleteLater remain children of the page until this event is served, and
  // findChildren would still report the old row.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the rows drawn before
  ASSERT_EQ(window.detail()->itemPage(), page.data()) << "the page keeps its state";
  EXPECT_FALSE(shown().contains("Decisões da API"));
  // The link stays in the memory's text, so it is shown by its raw form and marked as missing, not
  // silently removed.
  EXPECT_TRUE(shown().contains("[[decisoes]] · Memória ausente"));
}

TEST_F(LibraryViewTest, TheLoginsAgentsSyncAndUsagePagesGetTheirInputsAndBindings) {
  memory("um", "Um", 20);
  server("docs", 10);
  LibraryView& window = open();

  state->navigation().navigate(Page::usage());
  ASSERT_TRUE(screens.usageInputs.has_value());
  // The usage page gets items of both kinds, not just those the list is showing.
  EXPECT_EQ(screens.usageInputs->items.size(), 2u);
  EXPECT_EQ(window.window()->windowTitle(), "Uso");

  state->navigation().navigate(Page::authentication());
  ASSERT_TRUE(screens.authenticationInputs.has_value());
  ASSERT_EQ(screens.authenticationInputs->servers.size(), 1u);
  EXPECT_EQ(screens.authenticationInputs->servers.front().name, "docs");
  AuthenticationInputs logins = *screens.authenticationInputs;
  // A running login must not be abandoned, so the flag reaches the navigation and the sidebar's
  // rows are switched off while it is set.
  logins.working.set(true);
  EXPECT_TRUE(state->navigation().working());
  EXPECT_FALSE(window.sidebar()->rowList()->isEnabled());
  logins.configure(Agent::codex);  // refused while a login runs: the agent stays requested
  EXPECT_EQ(state->navigation().page(), Page::authentication());
  EXPECT_EQ(state->navigation().requestedAgent(), Agent::codex);
  logins.working.set(false);
  EXPECT_TRUE(window.sidebar()->rowList()->isEnabled());
  // Asked again with the login ended, the same call goes through, and the agents page receives the
  // agent as a binding.
  logins.configure(Agent::codex);
  EXPECT_EQ(state->navigation().page(), Page::agents());
  ASSERT_TRUE(screens.agentInputs.has_value());
  AgentInputs agents = *screens.agentInputs;
  EXPECT_EQ(agents.requestedAgent.value, Agent::codex);
  // The page clears the request once it has acted on it; left in place, it would reopen the same
  // agent on a later visit.
  agents.requestedAgent.set(std::nullopt);
  EXPECT_FALSE(state->navigation().requestedAgent().has_value());
  agents.busy.set(true);
  EXPECT_TRUE(state->navigation().working());
  agents.busy.set(false);

  state->navigation().navigate(Page::sync());
  ASSERT_TRUE(screens.syncInputs.has_value());
  SyncInputs sync = *screens.syncInputs;
  EXPECT_FALSE(sync.lastChecked.has_value());
  EXPECT_FALSE(sync.automaticSync.value);
  sync.automaticSync.set(true);
  EXPECT_TRUE(state->syncStatus().automaticSync());
  sync.busy.set(true);
  EXPECT_TRUE(state->navigation().working());
  sync.busy.set(false);
  // Counted just before didSync, so the single extra task below can be put down to it.
  const int reloads = tasks.started;
  sync.didSync();
  EXPECT_EQ(state->syncStatus().lastChecked(), clock.current);
  // A finished check plans the next one a minute ahead, unlike a local change, which brings it to
  // three seconds. The reload is there because a sync may have changed the files.
  EXPECT_EQ(state->syncStatus().nextSync(), clock.current.addSecs(60));
  EXPECT_EQ(tasks.started, reloads + 1);
  tasks.runAll();

  // Each visit builds the page afresh.
  QWidget* before = screens.page;
  state->navigation().navigate(Page::usage());
  state->navigation().navigate(Page::sync());
  EXPECT_NE(screens.page.data(), before);
}

TEST_F(LibraryViewTest, TheSyncRowShowsAFailedCheckAndASpinnerWhileChecking) {
  LibraryView& window = open();
  SidebarRow* row = window.sidebar()->row(Page::sync());
  EXPECT_EQ(row->symbolName(), "arrow.triangle.2.circlepath");
  EXPECT_EQ(row->toolTip(), "Sincronização");

  // The issue is set on the sidebar directly, so the row can be checked without making a real sync
  // fail.
  window.sidebar()->setSyncIssue(QString("Biblioteca ocupada. Aguarde a outra operação e tente de novo."));
  EXPECT_EQ(row->symbolName(), "exclamationmark.triangle");
  EXPECT_TRUE(row->symbolAccented());
  EXPECT_EQ(row->toolTip(), "Biblioteca ocupada. Aguarde a outra operação e tente de novo.");
  window.sidebar()->setSyncing(true);
  // The row is disabled and spins while a check runs; its neighbour, checked below, has to stay
  // usable.
  EXPECT_FALSE(row->isEnabled());
  EXPECT_TRUE(row->isSpinning());
  EXPECT_TRUE(window.sidebar()->row(Page::usage())->isEnabled());
  window.sidebar()->setSyncing(false);
  window.sidebar()->setSyncIssue(std::nullopt);
  EXPECT_EQ(row->symbolName(), "arrow.triangle.2.circlepath");
  EXPECT_FALSE(row->symbolAccented());
}

TEST_F(LibraryViewTest, APageChangeDimsTheNewContentUnlessMotionIsReduced) {
  LibraryView& window = open();
  // Takes over the time that animations see, so the fade advances by the exact steps given here
  // and not with the speed of the machine.
  SteppedAnimations animations;
  // Forces full motion, whatever the desktop running the test prefers.
  kit::Motion::setForced(false);
  state->navigation().navigate(Page::library(Kind::skills));
  EXPECT_TRUE(window.pageFade()->running());
  EXPECT_DOUBLE_EQ(window.pageFade()->opacity(), 0.65);
  // One millisecond short of the 160 that the fade lasts, so this step and the next pin its end
  // from both sides.
  animations.step(std::chrono::milliseconds(159));  // the fade lasts 0.16 s
  EXPECT_TRUE(window.pageFade()->running());
  EXPECT_LT(window.pageFade()->opacity(), 1.0);
  animations.step(std::chrono::milliseconds(1));
  EXPECT_FALSE(window.pageFade()->running());
  EXPECT_DOUBLE_EQ(window.pageFade()->opacity(), 1.0);

  kit::Motion::setForced(true);
  state->navigation().navigate(Page::usage());
  // With reduced motion the new page appears at full opacity straight away; no fade is started,
  // not even a short one.
  EXPECT_FALSE(window.pageFade()->running());
  EXPECT_DOUBLE_EQ(window.pageFade()->opacity(), 1.0);
  // The forced value is shared by the whole process, so it is given back for the tests that
  // follow.
  kit::Motion::setForced(std::nullopt);
}

TEST_F(LibraryViewTest, TheAlertShowsAFailureAndItsButtonDismissesIt) {
  LibraryView& window = open();
  state->setProblem(QString("Biblioteca ocupada. Aguarde a outra operação e tente de novo."));
  QMessageBox* alert = window.problemAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->text(), "Não foi possível concluir");
  EXPECT_EQ(alert->informativeText(), "Biblioteca ocupada. Aguarde a outra operação e tente de novo.");
  ASSERT_NE(button(alert, "OK"), nullptr);
  // The button has to clear the problem in the state as well as close the box, or the same failure
  // would still be on record.
  button(alert, "OK")->click();
  EXPECT_FALSE(state->problem().has_value());
}

TEST_F(LibraryViewTest, TheImportCardCoversTheWindowWhileAnImportRuns) {
  LibraryView& window = open(Kind::skills);
  const std::filesystem::path folder = user / "nova";
  write(folder / "SKILL.md", "---\nname: nova\ndescription: Nova.\n---\n\nCorpo.\n");
  picker.answers.push_back(QString::fromStdString(folder.string()));
  // The picker answers at once with the folder, and the copy is left waiting in `tasks`, which
  // keeps the window in its importing state for the checks below.
  window.list()->importButton()->click();
  EXPECT_TRUE(state->importing());
  EXPECT_TRUE(window.importCard()->isVisible());
  EXPECT_FALSE(window.sidebar()->isEnabled());
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Ctrl+N would normally open the add sheet on this page. The window has to be active for the
  // shortcut to be considered at all, hence the wait above.
  QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);  // the whole window ignores input
  EXPECT_FALSE(state->navigation().panel().has_value());
  // Runs the import and the reload it asks for, after which the card goes and the new skill is
  // selected.
  tasks.runAll();
  EXPECT_FALSE(window.importCard()->isVisible());
  EXPECT_TRUE(window.sidebar()->isEnabled());
  EXPECT_EQ(selectedRowId(), "skills/nova");
}

// Opens nothing and reports failure, so a test with real pages cannot start a browser.
struct NoBrowser : UrlOpener {
  bool open(const QString&) override { return false; }
};

TEST_F(LibraryViewTest, TheSeamHandsOutTheRealScreens) {
  NoBrowser browser;
  AppScreens real({*settings, tasks, browser, gateway, picker, clock});
  QWidget parent;
  QWidget* page = real.usage({library, {}}, &parent);
  // The cast gives null for another class, so this shows that the real page was built. `parent`
  // owns it and deletes it when the test ends.
  EXPECT_NE(qobject_cast<UsageView*>(page), nullptr);
}

}  // namespace

namespace {

TEST_F(LibraryViewTest, TheAppearanceChooserOffersLightDarkAndSystem) {
  LibraryView& window = open();
  kit::ChoiceBar* chooser = window.sidebar()->appearanceChooser();
  QStringList tooltips;
  for (const kit::ChoiceBar::Segment& segment : chooser->segments()) tooltips << segment.tooltip;
  EXPECT_EQ(tooltips, (QStringList{"Claro", "Escuro", "Sistema"}));
  EXPECT_EQ(chooser->selection().toString(), "system");
  std::optional<kit::Appearance> chosen;
  QObject::connect(&window, &LibraryView::appearanceChosen, [&](kit::Appearance value) { chosen = value; });
  // Segment 1 is the dark one, by the order checked above. The click goes to the middle of its
  // rectangle, so the test does not depend on the segment's size.
  QTest::mouseClick(chooser, Qt::LeftButton, {}, chooser->segmentRects()[1].center().toPoint());
  EXPECT_EQ(chosen, kit::Appearance::dark);
  // The other direction: the window can be told the appearance from outside, and the chooser must
  // follow.
  window.setAppearance(kit::Appearance::light);
  EXPECT_EQ(chooser->selection().toString(), "light");
}

}  // namespace

namespace {

TEST_F(LibraryViewTest, TheHeaderShortcutsActOnlyOnALibraryPageAndNotDuringAReload) {
  memory("um", "Um", 10);
  LibraryView& window = open();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(searchText()->hasFocus());
  EXPECT_TRUE(state->itemList().searchFocused());

  // The reload is left in the queue on purpose, so the shortcuts are pressed while the list is
  // loading.
  state->refresh();  // the header waits for the reload: Ctrl+N does nothing, Ctrl+F still works
  QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
  EXPECT_FALSE(state->navigation().panel().has_value());
  // Counted after the refresh, so an unchanged number shows that Ctrl+R started nothing.
  const int started = tasks.started;
  QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(tasks.started, started);
  tasks.runAll();

  QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
  ASSERT_TRUE(state->navigation().panel().has_value());
  EXPECT_EQ(state->navigation().panel()->draft(), Draft::init(Kind::memories, "", std::nullopt));
  screens.sheet->reject();
  tasks.runAll();
  QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(tasks.started, started + 2);  // the sheet's reload, then this one
  tasks.runAll();

  // Elsewhere the list's shortcuts are gone with it.
  state->navigation().navigate(Page::usage());
  // The same key that opened a sheet above must do nothing here: on a page without a list there is
  // no kind to add to.
  QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
  EXPECT_FALSE(state->navigation().panel().has_value());
}

}  // namespace

namespace {

// An update source set by hand: an empty `version` means none has been announced, `can` allows a
// check, and `checks` counts the requests. Changing a field tells nobody, so a test calls
// updatesChanged afterwards.
struct FakeUpdates : UpdateSource {
  std::optional<QString> version;
  bool can = true;
  int checks = 0;
  std::optional<QString> availableVersion() const override { return version; }
  bool canCheck() const override { return can; }
  void checkForUpdates() override { ++checks; }
};

TEST_F(LibraryViewTest, TheUpdateButtonShowsOnlyWithAnAnnouncedVersionAndWaitsForQuietMoments) {
  LibraryView& window = open();
  QPushButton* update = window.sidebar()->updateButton();
  FakeUpdates updates;
  window.setUpdates(&updates);
  EXPECT_FALSE(update->isVisibleTo(&window));

  updates.version = "1.4.0";
  window.updatesChanged();
  ASSERT_TRUE(update->isVisibleTo(&window));
  EXPECT_EQ(update->text(), "Atualizar para 1.4.0");
  EXPECT_EQ(update->toolTip(), "Revisar a atualização do Quillbay antes de instalar");
  EXPECT_TRUE(update->isEnabled());
  update->click();
  // The button does not install anything itself; it asks the source to check, and the source takes
  // it from there.
  EXPECT_EQ(updates.checks, 1);

  // Three states block the button in turn: running work, unsaved changes and an open sheet. Each
  // is undone before the next is set, so each is seen to be enough alone.
  state->navigation().setWorking(true);
  EXPECT_FALSE(update->isEnabled());
  EXPECT_TRUE(window.sidebar()->libraryButton()->isEnabled());  // the folder and the chooser stay usable
  state->navigation().setWorking(false);
  state->navigation().setHasChanges(true);
  EXPECT_FALSE(update->isEnabled());
  state->navigation().setHasChanges(false);
  state->navigation().add();  // a sheet is open
  EXPECT_FALSE(update->isEnabled());
  screens.sheet->reject();
  tasks.runAll();
  EXPECT_TRUE(update->isEnabled());
  updates.can = false;
  window.updatesChanged();
  EXPECT_FALSE(update->isEnabled());
  // `updates` is a local, while the view lives until TearDown, so the pointer is taken back before
  // it would dangle.
  window.setUpdates(nullptr);

  window.sidebar()->libraryButton()->click();
  ASSERT_EQ(files.opened.size(), 1u);
  EXPECT_EQ(files.opened.front(), home / "library");
}

TEST_F(LibraryViewTest, ASummaryTakesAtMostTwoLinesAndATitleOne) {
  save(Kind::memories, "curta", "Curta", "Uma linha.", 30);
  // A summary of six hundred letters without a space needs far more than two lines, so the row's
  // height shows where the text is cut.
  save(Kind::memories, "longa", "Longa", std::string(600, 'a') + " fim.", 20);
  save(Kind::memories, "media", std::string(150, 'T'),
       "Texto de duas linhas, talvez, se a coluna for estreita o suficiente para isso.", 10);
  LibraryView& window = open();
  QListView* list = window.list()->listView();
  ItemListModel* model = window.list()->model();
  // Looks the row up by id, since the list is ordered by age and not by the order of saving.
  auto height = [&](const std::string& name) {
    return list->visualRect(model->index(model->row("memories/" + name))).height();
  };
  const int oneLine = height("curta");
  const int twoLines = height("longa");
  // The difference between the two rows is exactly one more line of the summary's font plus its
  // leading, which rules out a third line and stray padding.
  EXPECT_EQ(twoLines - oneLine,
            QFontMetrics(ItemRowDelegate::summaryFont()).height() + ItemRowDelegate::summaryLeading);
  // This title of 150 letters is far wider than the column. Had it wrapped, the row would be
  // taller than the one with a short title and a two-line summary.
  EXPECT_EQ(height("media"), twoLines);  // a long title stays on one line
}

}  // namespace

namespace {

// The window as the application runs it, with this build's screens and the real services, on a
// small library: every page opens and the list shows what is there.
TEST_F(LibraryViewTest, TheApplicationsWindowOpensEveryPage) {
  memory("um", "Um", 20);
  skill("pdf", 10);
  server("docs", 5);
  // Has to be set before the window is made, so that its library is the fixture's temporary
  // folder. The inner scope destroys the window before the variable is removed again.
  qputenv("QUILLBAY_HOME", QByteArray::fromStdString(home.string()));
  {
    LibraryWindow window(*settings, kit::Appearance::light);
    window.resize(1180, 750);
    window.show();
    // Real threads do the listing here, so the test waits for it, for up to ten seconds, instead
    // of running `tasks`.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.state().itemList().initialized(); }, 10000));
    // Three items are on disk, but the list holds the one memory, as it shows a single kind.
    EXPECT_EQ(window.view().list()->model()->rowCount(), 1);
    EXPECT_EQ(window.windowTitle(), "Memórias");
    for (const Page& page : {Page::library(Kind::skills), Page::library(Kind::mcps), Page::usage(),
                             Page::authentication(), Page::agents(), Page::sync(), Page::library(Kind::memories)}) {
      window.state().navigation().navigate(page);
      QApplication::processEvents();
      EXPECT_EQ(window.state().navigation().page(), page);
      EXPECT_EQ(window.windowTitle(), page.title());
    }
    // The walk ends on memories, so the count can be compared with the first one after every page
    // has been opened.
    EXPECT_EQ(window.view().list()->model()->rowCount(), 1);
  }
  qunsetenv("QUILLBAY_HOME");
}

}  // namespace

namespace {

// Through assistive technology: the sidebar's rows read as buttons named by their pages, the selected
// one selected, and their press changes the page as a click does; the search field is named and a text
// set as its value filters as typing does; a row selected there is chosen; the appearance chooser's
// segments choose as a tap does.
TEST_F(LibraryViewTest, AssistiveTechnologyMovesBetweenPagesSearchesAndChoosesTheAppearance) {
  memory("um", "Deploy às sextas", 20);
  memory("dois", "Revisão", 10);
  LibraryView& window = open();
  // Gives one line per control that lacks what assistive technology needs; the lines are joined
  // into the failure so that the control can be found.
  EXPECT_TRUE(accessible::unusableControls(&window).isEmpty())
      << accessible::unusableControls(&window).join('\n').toStdString();
  QAccessibleInterface* memories = accessible::of(window.sidebar()->row(Page::library(Kind::memories)));
  QAccessibleInterface* skills = accessible::of(window.sidebar()->row(Page::library(Kind::skills)));
  EXPECT_EQ(memories->role(), QAccessible::Button);
  EXPECT_EQ(memories->text(QAccessible::Name), "Memórias");
  // The count beside the name is given as the row's value, so a screen reader can announce it
  // apart from the name.
  EXPECT_EQ(memories->text(QAccessible::Value), "2");
  EXPECT_TRUE(memories->state().selected);
  EXPECT_FALSE(skills->state().selected);
  ASSERT_TRUE(accessible::act(skills, QAccessibleActionInterface::pressAction()));
  EXPECT_EQ(state->navigation().page(), Page::library(Kind::skills));
  EXPECT_TRUE(skills->state().selected);
  EXPECT_FALSE(memories->state().selected);
  ASSERT_EQ(window.detail()->content(), DetailContent::kindEmpty);
  // Repeated here because the empty state brings buttons that were not on screen at the first
  // check.
  EXPECT_TRUE(accessible::unusableControls(&window).isEmpty())
      << accessible::unusableControls(&window).join('\n').toStdString();
  ASSERT_TRUE(accessible::act(memories, QAccessibleActionInterface::pressAction()));

  // A row selected through assistive technology is chosen as a clicked one is.
  EXPECT_EQ(state->itemList().selection(), "memories/dois");
  QAccessibleInterface* first = accessible::childNamed(accessible::of(window.list()->listView()), "Deploy às sextas");
  // For a list row this action selects it, without a mouse press. The state has to follow the
  // view's selection and not just clicks.
  ASSERT_TRUE(accessible::act(first, QAccessibleActionInterface::toggleAction()));
  EXPECT_EQ(state->itemList().selection(), "memories/um");
  EXPECT_EQ(selectedRowId(), "memories/um");
  EXPECT_EQ(screens.itemPages.back().item.name, "um");

  EXPECT_EQ(accessible::of(searchText())->text(QAccessible::Name), "Buscar em Memórias");
  accessible::setValue(searchText(), "rev");
  EXPECT_EQ(state->itemList().filter(), "rev");
  EXPECT_EQ(rowTitles(), QStringList{"Revisão"});
  accessible::setValue(searchText(), "zzz");
  ASSERT_EQ(window.detail()->content(), DetailContent::noResults);
  EXPECT_TRUE(accessible::unusableControls(&window).isEmpty())
      << accessible::unusableControls(&window).join('\n').toStdString();
  accessible::setValue(searchText(), "rev");
  // The window's own emptying of the field is no edit of it.
  window.list()->searchField()->setText("");
  // Setting the text from code must not be taken for typing, or the window would write its own
  // updates of the field back into the filter.
  EXPECT_EQ(state->itemList().filter(), "rev");

  kit::ChoiceBar* appearance = window.sidebar()->appearanceChooser();
  EXPECT_EQ(accessible::of(appearance)->text(QAccessible::Name), "Aparência");
  std::optional<kit::Appearance> chosen;
  QObject::connect(&window, &LibraryView::appearanceChosen, [&](kit::Appearance value) { chosen = value; });
  ASSERT_TRUE(accessible::press(appearance, "Escuro"));
  EXPECT_EQ(chosen, kit::Appearance::dark);
  // The segment's own checked state must change too, so that the choice can be read back and not
  // only made.
  EXPECT_TRUE(accessible::childNamed(accessible::of(appearance), "Escuro")->state().checked);
}

// The first shown child of `root` of type T that `matches`.
template <typename T, typename Matches>
T* shownChild(QWidget& root, Matches matches) {
  // Visibility is tested first because a widget of the right type may belong to a page or sheet
  // that is not on screen. Gives null when nothing fits, so it can be polled.
  for (T* widget : root.findChildren<T*>())
    if (widget->isVisible() && matches(widget)) return widget;
  return nullptr;
}

// The window as the application runs it, every page and sheet walked as assistive technology finds
// it: each control has a role, a name and an action.
TEST_F(LibraryViewTest, EveryPageAndSheetOfTheApplicationsWindowIsUsableThroughAssistiveTechnology) {
  memory("um", "Um", 20);
  save(Kind::memories, "dois", "Dois", "Ver [[um]].", 15);
  skill("pdf", 10);
  server("docs", 5);
  qputenv("QUILLBAY_HOME", QByteArray::fromStdString(home.string()));
  {
    LibraryWindow window(*settings, kit::Appearance::light);
    window.resize(1180, 750);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.state().itemList().initialized(); }, 10000));
    auto expectUsable = [&](QWidget* root, const QString& where) {
      // Serves pending events first, so that a page just opened is laid out before it is
      // inspected. The check is an expectation and not an assertion, so one bad page does not end
      // the walk.
      QApplication::processEvents();
      const QStringList faults = accessible::unusableControls(root);
      EXPECT_TRUE(faults.isEmpty()) << where.toStdString() << ":\n" << faults.join('\n').toStdString();
    };
    for (const Page& page : {Page::library(Kind::memories), Page::library(Kind::skills), Page::library(Kind::mcps),
                             Page::usage(), Page::authentication(), Page::agents(), Page::sync()}) {
      ASSERT_TRUE(accessible::act(accessible::of(window.view().sidebar()->row(page)),
                                  QAccessibleActionInterface::pressAction()));
      ASSERT_EQ(window.state().navigation().page(), page);
      // Gives the real threads a moment to deliver what the page loads, so that its controls are
      // there to be checked.
      QTest::qWait(50);
      expectUsable(&window, page.title());
    }

    // The sheets: the editor and the import sheet (the add control's own action on skills).
    for (const QString& action : {QString("Editar"), QString("Adicionar skills")}) {
      ASSERT_TRUE(accessible::act(accessible::of(window.view().sidebar()->row(Page::library(Kind::skills))),
                                  QAccessibleActionInterface::pressAction()));
      // Matched by accessible name, since the add control shows just “Adicionar” while its full
      // name says what is added.
      QAbstractButton* button = shownChild<QAbstractButton>(window, [&](QAbstractButton* candidate) {
        return accessible::of(candidate)->text(QAccessible::Name) == action;
      });
      ASSERT_NE(button, nullptr) << action.toStdString();
      button->click();
      // Kept outside the wait because qWaitFor returns just a yes or no; the lambda leaves the
      // dialog it found here.
      QDialog* sheet = nullptr;
      ASSERT_TRUE(QTest::qWaitFor(
          [&] {
            sheet = shownChild<QDialog>(window, [](QDialog*) { return true; });
            return sheet != nullptr;
          },
          5000))
          << action.toStdString();
      expectUsable(sheet, action);
      sheet->reject();
      // Lets the closed sheet go before the next round looks for a visible dialog, which might
      // otherwise find the old one.
      QTest::qWait(50);
    }

    // An agent's access settings.
    window.state().navigation().navigate(Page::agents());
    QPushButton* configure = nullptr;
    // The button depends on what the page finds out about the agents, so it is polled for instead
    // of being expected at once.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          configure = shownChild<QPushButton>(window, [](QPushButton* b) { return b->text() == "Configurar acesso…"; });
          return configure != nullptr;
        },
        5000));
    configure->click();
    // The section chooser belongs to the access settings, so its appearance is the sign that they
    // have opened.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return shownChild<kit::ChoiceBar>(
                     window, [](kit::ChoiceBar* bar) { return bar->accessibleName() == "Seção"; }) != nullptr;
        },
        5000));
    QTest::qWait(50);
    expectUsable(&window, "Configurar acesso");
  }
  qunsetenv("QUILLBAY_HOME");
}

}  // namespace

namespace {

TEST_F(LibraryViewTest, SwitchingKindBuildsOnlyThePageOfTheNewKindsFirstItem) {
  memory("um", "Um", 20);
  skill("pdf", 10);
  LibraryView& window = open();
  ASSERT_EQ(screens.itemPages.size(), 1u);
  window.sidebar()->row(Page::library(Kind::skills))->click();
  // One page was built at the start and one more by the switch. Should the page and the selection
  // change in separate steps that both reach the detail column, a page for a passing state would
  // show up as a third.
  ASSERT_EQ(screens.itemPages.size(), 2u);
  EXPECT_EQ(screens.itemPages.back().item.id(), "skills/pdf");
  EXPECT_EQ(rowTitles(), QStringList{"pdf"});
  EXPECT_EQ(window.window()->windowTitle(), "Skills");
}

}  // namespace

namespace {

TEST(RelatedMemories, AreTheMemoriesLinkedToOrFromTheItemInLibraryOrder) {
  auto item = [](Kind kind, std::string name, std::vector<std::string> links) {
    Item made{};
    made.kind = kind;
    made.name = std::move(name);
    made.links = std::move(links);
    return made;
  };
  // Seen from `a` at index 4, which links to `b` and `z`: `c` and `e` link to it, `b` is linked
  // from it, and `d` has no tie. The skill also named `b` is ignored because of its kind, and `z`
  // has no item. The result keeps the order of this list.
  const std::vector<Item> items = {item(Kind::memories, "c", {"a"}),      item(Kind::memories, "d", {"x"}),
                                   item(Kind::skills, "b", {}),           item(Kind::memories, "b", {}),
                                   item(Kind::memories, "a", {"b", "z"}), item(Kind::memories, "e", {"a", "b"})};
  std::vector<std::string> names;
  for (const Item& related : relatedMemories(items[4], items)) names.push_back(related.name);
  EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "e"}));  // a's own entry neither links to nor from a
  EXPECT_TRUE(relatedMemories(items[2], items).empty());        // a skill has no links
}

}  // namespace

namespace {

// Return takes the default button: in a question that can lose work it must be the safe choice.
// Every alert's buttons are the kit's, without Fusion's stock icons.
TEST_F(LibraryViewTest, AlertsDefaultToTheSafeChoiceAndDrawKitButtons) {
  memory("um", "Um", 20);
  LibraryView& window = open();
  // Checks one dialog's buttons: no icon, the prominent look on the default button and no other,
  // and the destructive look exactly where the button's role is destructive.
  auto kitButtons = [](QMessageBox* box) {
    for (QAbstractButton* candidate : box->buttons()) {
      EXPECT_TRUE(candidate->icon().isNull()) << candidate->text().toStdString();
      EXPECT_EQ(kit::ActionStyle::isProminent(candidate), candidate == box->defaultButton())
          << candidate->text().toStdString();
      EXPECT_EQ(kit::ActionStyle::isDestructive(candidate), box->buttonRole(candidate) == QMessageBox::DestructiveRole)
          << candidate->text().toStdString();
    }
    // No stock art either: a warning carries the kit's symbol.
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    const int side = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
    // Draws the style's own warning picture at the size this dialog uses, so the two images can be
    // compared. A dialog without a picture passes here.
    const QImage standard =
        box->style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, box).pixmap(side).toImage();
    if (!box->iconPixmap().isNull()) {
      EXPECT_NE(box->iconPixmap().toImage(), standard);
    }
  };

  state->requestDeletion(state->itemList().items().front());
  QMessageBox* deletion = window.deletionDialog();
  ASSERT_NE(deletion, nullptr);
  ASSERT_NE(deletion->defaultButton(), nullptr);
  EXPECT_NE(deletion->defaultButton(), button(deletion, "Mover para a lixeira"));
  kitButtons(deletion);
  // Presses Return as a hasty user would. Running the tasks afterwards matters: a removal started
  // by mistake would be waiting there, and the row would still look untouched.
  QTest::keyClick(deletion, Qt::Key_Return);
  tasks.runAll();
  EXPECT_FALSE(state->deletion().has_value());
  EXPECT_EQ(rowTitles(), QStringList{"Um"});

  state->navigation().navigate(Page::agents());
  screens.agentInputs->hasChanges.set(true);
  window.sidebar()->row(Page::library(Kind::skills))->click();
  QMessageBox* discard = window.discardDialog();
  ASSERT_NE(discard, nullptr);
  EXPECT_EQ(discard->defaultButton(), button(discard, "Continuar editando"));
  kitButtons(discard);
  QTest::keyClick(discard, Qt::Key_Return);
  // Return chose to keep editing, so both the page and the unsaved changes are still there.
  EXPECT_EQ(state->navigation().page(), Page::agents());
  EXPECT_TRUE(state->navigation().hasChanges());

  state->setProblem(QString("Biblioteca ocupada. Aguarde a outra operação e tente de novo."));
  QMessageBox* problem = window.problemAlert();
  ASSERT_NE(problem, nullptr);
  EXPECT_EQ(problem->defaultButton(), button(problem, "OK"));
  kitButtons(problem);
  // The shared check lets a missing picture pass, so the failure alert is asked for its symbol
  // separately.
  EXPECT_FALSE(problem->iconPixmap().isNull());
}

}  // namespace

}  // namespace quillbay::app
