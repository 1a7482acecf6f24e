/*
 * Checks the activity view's widgets against call logs written to a temporary folder. The view
 * queues its read on a manual task runner, so a test can look at the state before loading, run the
 * read, and let the event loop settle before it inspects the result. Widgets are found by object
 * name and sometimes by position, so renaming or reordering them in the view breaks these tests.
 */
#include "app/screens/activity/ActivityView.h"
#include "app/testsupport/ScreenTesting.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <unicode/locid.h>

namespace quillbay::app {

namespace fs = std::filesystem;

namespace {

// Texts come in the order findChildren meets the labels, so the comparisons below check order as
// well as content.
QStringList labels(QWidget* root, const QString& objectName) {
  QStringList texts;
  for (QLabel* label : root->findChildren<QLabel*>(objectName)) texts << label->text();
  return texts;
}

// The host's clock stands still, so the calls logged a few minutes before it are the recent ones.
const std::chrono::sys_time<std::chrono::milliseconds> now{std::chrono::seconds(1'767'268'800)};

Library library(const QTemporaryDir& folder) {
  fs::path root = folder.path().toStdString();
  return Library(root / "home", root, Host::with(currentEnvironment(), now));
}

TEST(ActivityView, ShowsTheFiguresAndOneRowPerCallNewestFirst) {
  QTemporaryDir folder;
  fs::path home = fs::path(folder.path().toStdString()) / "home";
  fs::create_directories(home / "activity");
  const char* tools[] = {"search_memories", "read_memory", "save_memory"};
  const double durations[] = {10, 20, 31};
  for (int i = 0; i < 3; ++i) {
    // Each call is a minute older than the one before, so the array order is already newest first.
    auto at = now - std::chrono::minutes(1 + i);
    // Opened for appending because calls that fall in the same log file must each add a line, not
    // replace the last.
    std::ofstream(home / "activity" / callLogFileName(at), std::ios::app)
        << R"({"at":)" << at.time_since_epoch().count() << R"(,"agent":"codex","server":"quillbay","tool":")"
        << tools[i] << R"(","durationMs":)" << durations[i] << R"(,"ok":)" << (i == 2 ? "false" : "true")
        << R"(,"cached":)" << (i == 0 ? "true" : "false") << "}\n";
  }
  UErrorCode status = U_ZERO_ERROR;
  // durationText falls back to ICU's default locale, so it is pinned here instead of left to the
  // machine.
  icu::Locale::setDefault(icu::Locale("pt", "BR"), status);
  ManualTaskRunner tasks;
  ActivityView view(library(folder), Agent::codex, tasks);
  view.resize(760, 500);
  view.show();
  EXPECT_FALSE(view.refreshButton()->isEnabled());
  ASSERT_EQ(tasks.queued(), 1);
  tasks.runAll();
  QCoreApplication::processEvents();
  EXPECT_TRUE(view.refreshButton()->isEnabled());

  QWidget* strip = view.findChild<QWidget*>("figures");
  ASSERT_NE(strip, nullptr);
  // The mean is (10 + 20 + 31) / 3 = 20.33, shown as 20; only the first call is cached and only
  // the last failed.
  EXPECT_EQ(labels(strip, "value"), (QStringList{"3", "20 ms", "1", "1"}));
  EXPECT_EQ(labels(strip, "title"), (QStringList{"Chamadas", "Tempo médio", "Em cache", "Falhas"}));
  QList<QWidget*> rows = view.findChildren<QWidget*>("call");
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(view.findChildren<QLabel*>("cache").size(), 1);
  auto* list = view.findChild<QScrollArea*>("calls")->widget();
  // Rows, with a divider between each pair and none above the first.
  EXPECT_EQ(list->layout()->itemAt(0)->widget()->objectName(), "call");
  // A divider is told from a row by its empty object name.
  EXPECT_EQ(list->layout()->itemAt(1)->widget()->objectName(), "");
  EXPECT_TRUE(rows[0]->findChildren<QLabel*>().at(1)->text() == "search_memories");
  // Each row's time is the one the state wrote for its call.
  for (int i = 0; i < 3; ++i) {
    // Without this check two empty texts would pass as equal below.
    ASSERT_FALSE(view.state().times()[i].isEmpty());
    EXPECT_EQ(rows[i]->findChildren<QLabel*>().last()->text(), view.state().times()[i]) << i;
  }
}

// Nothing is written first, not even the home folder, so a missing log must load as empty, not as
// an error.
TEST(ActivityView, AnAgentWithoutALogShowsTheEmptyState) {
  QTemporaryDir folder;
  ManualTaskRunner tasks;
  ActivityView view(library(folder), Agent::claude, tasks);
  view.show();
  ASSERT_EQ(tasks.queued(), 1);
  tasks.runAll();
  QCoreApplication::processEvents();
  ASSERT_NE(view.findChild<QWidget*>("empty"), nullptr);
  EXPECT_TRUE(labels(&view, "description").first().contains("reinicie Claude Code após aplicar alterações."));
  // findChild also finds hidden widgets, so null means the strip is absent, not merely out of
  // sight.
  EXPECT_EQ(view.findChild<QWidget*>("figures"), nullptr);
}

}  // namespace

}  // namespace quillbay::app
