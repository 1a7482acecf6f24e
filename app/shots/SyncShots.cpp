// Pictures of the sync panel against a local bare repository: fresh, typed, under way, synchronised and
// failed, in the light and the dark appearance.
#include "app/shots/Shots.h"

#include "app/screens/sync/SyncView.h"

#include "app/kit/Kit.h"
#include "app/support/Settings.h"
#include "app/support/ThreadTaskRunner.h"
#include "core/support/Process.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>

#include <filesystem>
#include <iostream>

namespace quillbay::app {

namespace {

// Drives the real sync panel through its states with a bare git repository in a temporary folder
// as the remote. Each scheme gets its own library and two panels: a fresh one, and one opened with
// an earlier sync and an issue text that is then taken through review, confirmation, a sync that
// works and one that fails. The remote is made once, so the second scheme syncs with what the
// first one left there.
void save(QWidget& widget, const QString& path) { saveShot(widget, path); }

// Finds the field by its object name, so the name in the view and the one here must stay the same.
void type(SyncView& view, const QString& text) {
  auto* field = view.findChild<QLineEdit*>("remoteField");
  field->setText(text);
}

}  // namespace

bool syncShots(const ShotRun& run) {
  const QString folder = run.folder;

  QTemporaryDir work;
  const std::filesystem::path root = work.path().toStdString();
  Process git;
  git.program = "/usr/bin/git";
  git.arguments = {"init", "-q", "--bare", "-b", "main", (root / "remote.git").string()};
  git.environment = currentEnvironment();
  git.run();

  Settings settings;
  ThreadTaskRunner tasks;
  for (kit::Scheme scheme : run.schemes) {
    kit::Theme::setScheme(scheme);
    const QString suffix = scheme == kit::Scheme::light ? "light" : "dark";
    // A home per scheme, such as home-light, keeps the second round from starting with the first
    // one's synchronised library.
    Library library(root / ("home-" + suffix.toStdString()), root / "user");
    library.save(Kind::memories, "nota", "Nota", "Uma nota para sincronizar.", std::nullopt);
    // Set again in each round, because the round before ended with it on.
    settings.setValue("automaticSync", false);

    SyncView fresh(library, std::nullopt, std::nullopt, false, {settings, tasks});
    fresh.resize(880, 720);
    fresh.show();
    serveUntil([&] { return !fresh.state().reading(); });
    save(fresh, folder + "/sync-fresh-" + suffix + ".png");

    SyncView page(library, QDateTime::currentDateTime().addSecs(-95),
                  QStringLiteral("Biblioteca ocupada. Aguarde a outra operação e tente de novo."), false,
                  {settings, tasks});
    page.resize(880, 720);
    page.show();
    serveUntil([&] { return !page.state().reading(); });
    save(page, folder + "/sync-issue-" + suffix + ".png");

    type(page, QString::fromStdString((root / "remote.git").string()));
    page.review();
    page.confirmation()->adjustSize();
    save(*page.confirmation(), folder + "/sync-confirm-" + suffix + ".png");
    page.confirmation()->accept();
    // Taken straight after accepting, with no wait for the sync to end; waiting on busy() first
    // would picture the finished state.
    save(page, folder + "/sync-running-" + suffix + ".png");
    serveUntil([&] { return !page.busy(); });
    settings.setValue("automaticSync", true);
    save(page, folder + "/sync-done-" + suffix + ".png");

    // No repository is ever made at this path, which is what makes the sync fail. It is started on
    // the state directly, without the confirmation.
    type(page, QString::fromStdString((root / "missing.git").string()));
    page.state().sync();
    serveUntil([&] { return !page.busy(); });
    save(page, folder + "/sync-failed-" + suffix + ".png");
  }
  return true;
}

}  // namespace quillbay::app
