/*
 * Drives the real page widget through clicks, menu actions and accessibility calls, then reads
 * back what it shows. Most tests use a fixture whose runner is stepped by hand: a click on the
 * action button queues the scan, runNext() performs it and delivers the report, and one pass of
 * the event loop builds the details below the chart. Helpers turn the widget tree into plain
 * strings, found by object name, so that whole cards can be compared at once. The last two tests
 * build their own view, one to switch reduced motion on and off and one to scan on a real thread.
 */
#include "app/screens/usage/UsageView.h"
#include "app/screens/usage/DailyChart.h"
#include "app/screens/usage/UsageParts.h"
#include "app/screens/usage/tests/UsageTestSupport.h"
#include "app/testsupport/AccessibleControls.h"
#include "app/testsupport/WaitFor.h"

#include "app/kit/ChoiceBar.h"
#include "app/kit/ElidedLabel.h"
#include "app/kit/Motion.h"
#include "app/kit/Notice.h"
#include "app/support/ThreadTaskRunner.h"

#include <QAbstractButton>
#include <QBarSet>

#include <QComboBox>
#include <QGraphicsEffect>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

// Readable failures.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to live in the
// namespace of QString, which these macros open when Qt is built with one.
QT_END_NAMESPACE

namespace quillbay::app {

using namespace usage_testing;

namespace {

// Every text a widget shows under `root`, in tree order: labels, cut lines and metric cards.
QStringList texts(const QWidget* root) {
  QStringList found;
  for (const QWidget* child : root->findChildren<QWidget*>()) {
    // Asks whether the child would be visible if root were, so the contents of a closed group are
    // skipped even when root itself is not on screen.
    if (!child->isVisibleTo(root)) continue;
    if (auto* label = qobject_cast<const QLabel*>(child)) found << label->text();
    if (auto* line = qobject_cast<const kit::ElidedLabel*>(child)) found << line->text();
  }
  return found;
}

// A missing label and an empty one both give an empty string. Where the difference matters, a test
// must call findChild itself.
QString textOf(const QWidget* root, const char* name) {
  auto* label = root->findChild<QLabel*>(name);
  return label ? label->text() : QString();
}

// A ranking card's rows as "key|errors|count", its title first.
QStringList ranking(const QWidget* card) {
  QStringList rows{card->accessibleName()};
  for (const QWidget* row : card->findChildren<QWidget*>(QStringLiteral("rankingRow"))) {
    // For example "github / create_issue|1 erros|2". A row without errors leaves the middle part
    // empty, as in "pdf||2".
    rows << row->findChild<kit::ElidedLabel*>(QStringLiteral("key"))->text() + "|" + textOf(row, "errors") + "|" +
                textOf(row, "count");
  }
  return rows;
}

std::vector<QStringList> rankings(const UsageView& view) {
  std::vector<QStringList> all;
  for (const QWidget* card : view.details()->findChildren<QWidget*>(QStringLiteral("ranking")))
    all.push_back(ranking(card));
  return all;
}

struct ViewFixture : ::testing::Test {
  ManualTaskRunner tasks;
  std::vector<std::pair<int, std::optional<Agent>>> asked;
  std::vector<bool> cancelled;
  UsageReport next = handMadeReport();
  // Last of the fields, since make() passes on references to those above it; being destroyed
  // first, the view never outlives its runner.
  std::unique_ptr<UsageView> view = make();

  std::unique_ptr<UsageView> make() {
    auto made = std::make_unique<UsageView>(
        Library(std::filesystem::path("/nonexistent/home"), "/nonexistent"), libraryItems(), tasks,
        [this](const Library&, int days, std::optional<Agent> agent, std::stop_token stop) {
          asked.emplace_back(days, agent);
          // Evaluated when the job runs, so hiding or destroying the view after the click is seen
          // as a cancellation.
          cancelled.push_back(stop.stop_requested());
          return next;
        });
    made->resize(960, 1400);
    // The view must really be shown: Qt sends a hide event only to a widget that was visible, and
    // leaving the page depends on that event.
    made->show();
    return made;
  }

  // After this the figures and the details both belong to the new report. Without the last step,
  // details() would not yet match the rest of the page. A failed assertion leaves only this
  // helper, not the test.
  void analyse() {
    QTest::mouseClick(view->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(tasks.runNext());
    QCoreApplication::processEvents();  // the details come one turn later
  }
};

TEST_F(ViewFixture, OpensOnTheIntroductionCard) {
  EXPECT_EQ(view->shownState(), view->introduction());
  EXPECT_EQ(view->actionButton()->text(), "Analisar uso");
  EXPECT_EQ(view->agentMenu()->text(), "Todos os agentes");
  EXPECT_EQ(view->periodChooser()->selection().toInt(), 7);
  EXPECT_EQ(view->periodChooser()->accessibleName(), "Período");
  EXPECT_TRUE(view->controls()->isEnabled());
  QStringList shown = texts(view->introduction());
  EXPECT_TRUE(shown.contains("Atividade neste computador"));
  EXPECT_TRUE(shown.join(' ').contains("O relatório fica apenas na memória e não inclui conversas nem argumentos."));
  QStringList menu;
  for (QAction* action : view->agentChoices()->actions()) menu << action->text();
  EXPECT_EQ(menu, (QStringList{"Agente", "Todos os agentes", "Claude Code", "Codex"}));
}

TEST_F(ViewFixture, TheChoosersDecideWhatIsScannedAndTheControlsWaitForTheScan) {
  // Rectangles in the chooser's own coordinates, as mouseClick expects; index 0 is seven days and
  // index 1 is thirty.
  const QList<QRectF> segments = view->periodChooser()->segmentRects();
  QTest::mouseClick(view->periodChooser(), Qt::LeftButton, {}, segments[1].center().toPoint());
  // Triggering the action directly avoids opening the menu, which would need a popup on screen.
  for (QAction* action : view->agentChoices()->actions())
    if (action->text() == "Codex") action->trigger();
  EXPECT_EQ(view->agentMenu()->text(), "Codex");

  QTest::mouseClick(view->actionButton(), Qt::LeftButton);
  // The job is queued but has not run, so the progress page and the disabled controls can be
  // examined at leisure.
  EXPECT_EQ(view->shownState(), view->progress());
  EXPECT_EQ(textOf(view->progress(), "progressText"), "Lendo sessões locais…");
  EXPECT_FALSE(view->periodChooser()->isEnabled());
  EXPECT_FALSE(view->agentMenu()->isEnabled());
  EXPECT_FALSE(view->actionButton()->isEnabled());

  ASSERT_TRUE(tasks.runNext());
  ASSERT_EQ(asked.size(), 1u);
  // Both choices were made before the click and must reach the scan together.
  EXPECT_EQ(asked[0], std::make_pair(30, std::optional(Agent::codex)));
  EXPECT_EQ(view->shownState(), view->results());
  EXPECT_TRUE(view->actionButton()->isEnabled());
  EXPECT_EQ(view->actionButton()->text(), "Atualizar");

  // Seven days again: the report goes, the introduction comes back.
  QTest::mouseClick(view->periodChooser(), Qt::LeftButton, {}, segments[0].center().toPoint());
  EXPECT_EQ(view->shownState(), view->introduction());
  EXPECT_EQ(view->actionButton()->text(), "Analisar uso");
}

TEST_F(ViewFixture, DrawsEveryFigureOfAReport) {
  analyse();
  EXPECT_EQ(view->filesCaption()->text(), "Arquivos de sessão · 5");
  EXPECT_FALSE(view->partialNotice()->isVisibleTo(view.get()));
  EXPECT_TRUE(view->figuresArea()->isVisibleTo(view.get()));
  EXPECT_FALSE(view->emptyState()->isVisibleTo(view.get()));

  QStringList metrics;
  for (MetricCard* card : view->metricCards()) metrics << card->title() + "=" + card->value();
  // Skill uses are the skill event and the SKILL.md read of pdf. Of the four MCP calls only two
  // have a known outcome, one of them failed, so the rate is 1 of 2, or 50%, and not 1 of 4.
  EXPECT_EQ(metrics, (QStringList{"Usos de skills=2", "Chamadas MCP=4", "Taxa de erro MCP=50%"}));
  EXPECT_EQ(view->resultsCaption()->text(), "1 erros em 2 chamadas com resultado conhecido. 2 sem resultado.");
  EXPECT_EQ(textOf(view->details(), "skillsCaption"),
            "Skills incluem 1 invocações e 1 leituras de SKILL.md. Ler o arquivo não confirma a execução.");

  // One stacked bar per day, 13 to 19 December: calls under uses.
  DailyChart* chart = view->dailyChart();
  // Index 0 is 13 December. The calls fall on the 16th (list_prs), the 17th (linear) and twice on
  // the 19th; the pdf read is on the 17th and the skill use on the 18th.
  EXPECT_EQ(chart->calls(), (QList<qreal>{0, 0, 0, 1, 1, 0, 2}));
  EXPECT_EQ(chart->uses(), (QList<qreal>{0, 0, 0, 0, 1, 1, 0}));
  EXPECT_EQ(chart->dayLabels().size(), 7);
  EXPECT_EQ(chart->dayLabels().last(), "19 de dez.");
  // Only a lower bound: the tallest day holds two events, and the axis may round up beyond that.
  EXPECT_GE(chart->axisMaximum(), 2);
  EXPECT_EQ(chart->callSet()->label(), "MCP");
  EXPECT_EQ(chart->useSet()->label(), "Skills");

  // Agents count skill uses and reads as well as calls: Claude Code has github, linear and pdf,
  // Codex has two github calls and the pdf read, so both reach three.
  const std::vector<QStringList> expected{
      {"Skills", "pdf||2"},
      {"Servidores MCP", "github|1 erros|3", "linear||1"},
      {"Ferramentas MCP", "github / create_issue|1 erros|2", "github / list_prs||1", "linear / search||1"},
      {"Atividade por agente", "Claude Code||3", "Codex|1 erros|3"},
  };
  EXPECT_EQ(rankings(*view), expected);
  auto* firstRow = view->details()->findChild<QWidget*>(QStringLiteral("rankingRow"));
  // The row shows the later of pdf's two events, the skill use on the 18th rather than the read on
  // the 17th.
  EXPECT_EQ(textOf(firstRow, "latest"), "18 de dez., 10:00");

  auto* unused = view->details()->findChild<DisclosureGroup*>(QStringLiteral("unused"));
  ASSERT_NE(unused, nullptr);
  EXPECT_EQ(unused->toggle()->text(), "Sem uso detectado na biblioteca (2)");
  EXPECT_FALSE(unused->isOpen());
  // The group starts closed, so texts() passes over its hidden lines.
  EXPECT_FALSE(texts(unused).contains("Skills · review"));
  QTest::mouseClick(unused->toggle(), Qt::LeftButton);
  EXPECT_TRUE(unused->isOpen());
  // The memory "notes" has no line here, although the library holds it and no event names it.
  EXPECT_EQ(texts(unused), (QStringList{"Comparação por nome, limitada às sessões analisadas.", "Skills · review",
                                        "Servidores MCP · notion"}));

  EXPECT_EQ(textOf(view->details(), "recentHeading"), "Atividade recente");
  const QList<QWidget*> rows = view->details()->findChildren<QWidget*>(QStringLiteral("recentRow"));
  ASSERT_EQ(rows.size(), 6);
  // Rows run from newest to oldest, so row 0 is the call at 13:00 on the 19th and row 4 the linear
  // call on the 17th.
  EXPECT_EQ(rows[0]->findChild<kit::ElidedLabel*>(QStringLiteral("mainLine"))->text(), "github / create_issue");
  EXPECT_EQ(textOf(rows[0], "secondLine"), "Claude Code · MCP");
  EXPECT_EQ(textOf(rows[0], "outcome"), "Sucesso");
  EXPECT_EQ(textOf(rows[0], "date"), "19 de dez., 13:00");
  EXPECT_EQ(textOf(rows[1], "outcome"), "Erro");
  EXPECT_EQ(textOf(rows[3], "secondLine"), "Codex · Leitura");
  // Uses findChild because textOf would read the same for an empty label; here the label must not
  // exist at all.
  EXPECT_EQ(rows[4]->findChild<QLabel*>(QStringLiteral("outcome")), nullptr);  // outcome never told
}

// Through assistive technology: the period chooser is one element named "Período" holding its two
// segments, whose press chooses the period as a tap does; the report's controls are named and usable,
// and the disclosure group opens through its toggle and reads as open.
TEST_F(ViewFixture, AssistiveTechnologyChoosesThePeriodAndOpensTheGroups) {
  QAccessibleInterface* period = accessible::of(view->periodChooser());
  EXPECT_EQ(period->text(QAccessible::Name), "Período");
  ASSERT_EQ(period->childCount(), 2);
  EXPECT_EQ(period->child(0)->text(QAccessible::Name), "7 dias");
  EXPECT_TRUE(period->child(0)->state().checked);
  ASSERT_TRUE(accessible::press(view->periodChooser(), "30 dias"));
  // The checked state has to follow a press made through the accessibility interface, not just a
  // mouse click.
  EXPECT_TRUE(period->child(1)->state().checked);
  analyse();
  ASSERT_EQ(asked.size(), 1u);
  // Shows that the press changed the period actually scanned, not merely the look of the segment.
  EXPECT_EQ(asked[0].first, 30);
  EXPECT_TRUE(accessible::unusableControls(view.get()).isEmpty())
      << accessible::unusableControls(view.get()).join('\n').toStdString();

  auto* unused = view->details()->findChild<DisclosureGroup*>(QStringLiteral("unused"));
  ASSERT_NE(unused, nullptr);
  QAccessibleInterface* toggle = accessible::of(unused->toggle());
  EXPECT_EQ(toggle->text(QAccessible::Name), "Sem uso detectado na biblioteca (2)");
  EXPECT_FALSE(toggle->state().checked);
  // Opens the group through its accessible action; the mouse click further down closes it, so both
  // routes must keep the group and its reported state in step.
  ASSERT_TRUE(accessible::act(toggle, QAccessibleActionInterface::toggleAction()));
  EXPECT_TRUE(unused->isOpen());
  EXPECT_TRUE(toggle->state().checked);
  QTest::mouseClick(unused->toggle(), Qt::LeftButton);
  EXPECT_FALSE(unused->isOpen());
  EXPECT_FALSE(toggle->state().checked);
}

TEST_F(ViewFixture, TheServerFilterKeepsOneServersCallsAndANewReportClearsIt) {
  analyse();
  QComboBox* picker = view->serverPicker();
  ASSERT_TRUE(picker->isVisibleTo(view.get()));
  QStringList offered;
  for (int i = 0; i < picker->count(); ++i) offered << picker->itemText(i);
  EXPECT_EQ(offered, (QStringList{"Todos os MCPs e skills", "github", "linear"}));

  // QComboBox emits activated only for a choice by the user, so setting the index from code would
  // not imitate one. Entry 0 stands for no filter, which makes github entry 1.
  emit picker->activated(1);
  // Changing the filter redraws the page, and the details again arrive one turn later.
  QCoreApplication::processEvents();
  EXPECT_EQ(view->state().server(), "github");
  QStringList metrics;
  for (MetricCard* card : view->metricCards()) metrics << card->title() + "=" + card->value();
  // With a server chosen the first card counts distinct tools instead of skill uses: create_issue
  // and list_prs make 2. The rate stays at 50% because both calls with a known outcome are
  // github's.
  EXPECT_EQ(metrics, (QStringList{"Ferramentas=2", "Chamadas MCP=3", "Taxa de erro MCP=50%"}));
  EXPECT_EQ(textOf(view->details(), "skillsCaption"), "");
  EXPECT_EQ(view->details()->findChild<DisclosureGroup*>(), nullptr);
  // The skills and servers cards disappear under a filter. Codex now leads with two calls to one,
  // where the unfiltered report had the agents level.
  const std::vector<QStringList> expected{
      {"Ferramentas MCP", "github / create_issue|1 erros|2", "github / list_prs||1"},
      {"Atividade por agente", "Codex|1 erros|2", "Claude Code||1"},
  };
  EXPECT_EQ(rankings(*view), expected);
  EXPECT_EQ(view->dailyChart()->uses(), (QList<qreal>{0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(view->dailyChart()->calls(), (QList<qreal>{0, 0, 0, 1, 0, 0, 2}));
  EXPECT_EQ(view->details()->findChildren<QWidget*>(QStringLiteral("recentRow")).size(), 3);
  EXPECT_EQ(picker->count(), 3);  // every server stays offered

  // "Atualizar": the new report starts unfiltered.
  analyse();
  // The second analysis must reset the state and the picker alike, or the picker would name a
  // server that no longer limits the figures.
  EXPECT_EQ(view->state().server(), "");
  EXPECT_EQ(picker->currentText(), "Todos os MCPs e skills");
  EXPECT_EQ(view->metricCards()[0]->title(), "Usos de skills");
  EXPECT_EQ(rankings(*view).size(), 4u);
}

TEST_F(ViewFixture, APartialReportWarnsAboveTheFiguresOrTheEmptyState) {
  struct Case {
    const char* report;
    bool partial;
    bool events;
  };
  for (const Case& c : {Case{"partial, no events", true, false}, Case{"partial with events", true, true},
                        Case{"complete, no events", false, false}}) {
    SCOPED_TRACE(c.report);
    view = make();
    // Set after the view is made, which is early enough: the scan copies next only when its job
    // runs. Starting from a fresh report keeps one case's cleared events out of the following one.
    next = handMadeReport();
    next.partial = c.partial;
    // The file count stays at 5, so an empty report still tells how many session files were read.
    if (!c.events) next.events.clear();
    analyse();
    EXPECT_EQ(view->filesCaption()->text(), "Arquivos de sessão · 5");
    EXPECT_EQ(view->partialNotice()->isVisibleTo(view.get()), c.partial);
    EXPECT_EQ(view->partialNotice()->text(), "Análise parcial. Alguns arquivos ou registros foram ignorados.");
    EXPECT_FALSE(view->partialNotice()->success());
    // The empty state and the figures exclude each other, while the partial notice depends on
    // neither.
    EXPECT_EQ(view->emptyState()->isVisibleTo(view.get()), !c.events);
    EXPECT_EQ(view->figuresArea()->isVisibleTo(view.get()), c.events);
    if (!c.events) {
      EXPECT_TRUE(texts(view->emptyState()).contains("Nenhuma atividade encontrada"));
      EXPECT_TRUE(texts(view->emptyState()).contains("Confira o período e se o agente salva sessões nesta máquina."));
      EXPECT_FALSE(view->serverPicker()->isVisibleTo(view.get()));  // no MCP calls, no "Exibir"
    }
  }
}

TEST_F(ViewFixture, LeavingThePageDuringAnAnalysisCancelsItAndDropsItsReport) {
  QTest::mouseClick(view->actionButton(), Qt::LeftButton);
  // Hiding reaches the state through hideEvent, so scanning ends at once although the job is still
  // queued.
  view->hide();  // the window shows another page
  EXPECT_FALSE(view->state().scanning());
  ASSERT_TRUE(tasks.runNext());
  EXPECT_TRUE(cancelled.back());
  view->show();
  // No earlier report was held, so the page falls back to the introduction.
  EXPECT_EQ(view->shownState(), view->introduction());
  EXPECT_TRUE(view->actionButton()->isEnabled());
  EXPECT_FALSE(view->state().report());

  // Destroyed while scanning: nothing arrives anywhere.
  QTest::mouseClick(view->actionButton(), Qt::LeftButton);
  view.reset();
  // The scan's lambda captures the fixture and not the view, so it can still record the
  // cancellation after the view is gone.
  ASSERT_TRUE(tasks.runNext());
  EXPECT_TRUE(cancelled.back());
}

TEST(UsageViewMotion, StatesFadeInUnlessMotionIsReduced) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced);
    // Forced before the view is built, so that the view holds the intended setting from the start.
    kit::Motion::setForced(reduced);
    ManualTaskRunner tasks;
    UsageView view(Library(std::filesystem::path("/nonexistent/home"), "/nonexistent"), {}, tasks,
                   [](const Library&, int, std::optional<Agent>, std::stop_token) { return handMadeReport(); });
    view.show();
    QTest::mouseClick(view.actionButton(), Qt::LeftButton);
    // Checked straight after the click, while a fade would still be under way. A graphics effect
    // on the page is the sign of a fade; with reduced motion there must be none.
    EXPECT_EQ(view.progress()->graphicsEffect() != nullptr, !reduced);
    ASSERT_TRUE(tasks.runNext());
    EXPECT_EQ(view.results()->graphicsEffect() != nullptr, !reduced);
  }
  // The setting is shared by the whole process, so the test ends with motion reduced for whatever
  // runs next.
  kit::Motion::setForced(true);
}

// The real runner: the scan runs on another thread, the report lands on the main thread.
TEST(UsageViewThreads, TheScanRunsOffTheMainThread) {
  // Atomic because the scan writes it on a worker thread while the test reads it on the main one.
  // It is declared before the view, as the scan holds it by reference.
  std::atomic<bool> offMain = false;
  const std::thread::id main = std::this_thread::get_id();
  // Allocated on the heap and handed to qApp, so the runner is not destroyed along with the test's
  // local variables.
  UsageView view(Library(std::filesystem::path("/nonexistent/home"), "/nonexistent"), {}, *new ThreadTaskRunner(qApp),
                 [&](const Library&, int, std::optional<Agent>, std::stop_token) {
                   offMain = std::this_thread::get_id() != main;
                   return handMadeReport();
                 });
  view.show();
  QTest::mouseClick(view.actionButton(), Qt::LeftButton);
  // The report comes back from another thread, so the test has to wait for it. Once it is there
  // the scan has finished, and offMain holds its final value.
  ASSERT_TRUE(waitFor([&] { return view.state().report().has_value(); }));
  EXPECT_TRUE(offMain);
  EXPECT_EQ(view.shownState(), view.results());
}

}  // namespace

}  // namespace quillbay::app
