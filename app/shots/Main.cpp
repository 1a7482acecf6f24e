// Pictures of every screen in the light and the dark appearance, to PNG files for looking at them (not a
// test). Usage: quillbay-shots --out <folder> [--screen <name>|all] [--appearance light|dark|both]
//                              [--size <width>x<height>] [--empty]
// Each screen writes into <folder>/<name>/; --size and --empty are the window's.
#include "app/shots/Shots.h"

#include "app/kit/Motion.h"
#include "app/testsupport/OffscreenApplication.h"

#include <QDir>
#include <QSettings>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quillbay::app {

namespace {

struct Screen {
  const char* name;
  bool (*shoot)(const ShotRun&);
};

const Screen screens[] = {{"gallery", galleryShots}, {"window", windowShots}, {"item", itemShots},
                          {"agents", agentShots},    {"logins", loginShots},  {"sync", syncShots},
                          {"usage", usageShots},     {"import", importShots}};

int usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s --out <folder> [--screen <name>|all] [--appearance light|dark|both] "
               "[--size <width>x<height>] [--empty]\nscreens:",
               program);
  for (const Screen& screen : screens) std::fprintf(stderr, " %s", screen.name);
  std::fprintf(stderr, "\n");
  return 64;
}

// Each screen starts as if alone in the process: no settings left by the one before, the light appearance
// and motion as the desktop says.
void reset() {
  QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quillbay"), QStringLiteral("Quillbay"))
      .clear();
  kit::Theme::setScheme(kit::Scheme::light);
  kit::Motion::setForced(std::nullopt);
}

}  // namespace

}  // namespace quillbay::app

int main(int argc, char** argv) {
  using namespace quillbay::app;
  QString out, screenName = QStringLiteral("all"), appearance = QStringLiteral("both");
  ShotRun run;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--out" && hasValue) out = QString::fromLocal8Bit(argv[++i]);
    else if (argument == "--screen" && hasValue) screenName = QString::fromLocal8Bit(argv[++i]);
    else if (argument == "--appearance" && hasValue) appearance = QString::fromLocal8Bit(argv[++i]);
    else if (argument == "--size" && hasValue && std::sscanf(argv[++i], "%dx%d", &run.width, &run.height) == 2)
      continue;
    else if (argument == "--empty") run.empty = true;
    else return usage(argv[0]);
  }
  if (out.isEmpty()) return usage(argv[0]);
  if (appearance != QLatin1String("dark")) run.schemes.push_back(kit::Scheme::light);
  if (appearance != QLatin1String("light")) run.schemes.push_back(kit::Scheme::dark);
  if (appearance != QLatin1String("both") && run.schemes.size() != 1) return usage(argv[0]);
  std::vector<const Screen*> chosen;
  for (const Screen& screen : screens)
    if (screenName == QLatin1String("all") || screenName == QLatin1String(screen.name)) chosen.push_back(&screen);
  if (chosen.empty()) return usage(argv[0]);

  // None of the agents' own folders or a library home from the environment: every screen makes its own.
  qunsetenv("QUILLBAY_HOME");
  qunsetenv("CLAUDE_CONFIG_DIR");
  qunsetenv("CODEX_HOME");
  OffscreenApplication application(argc, argv);

  int failed = 0;
  for (const Screen* screen : chosen) {
    reset();
    ShotRun screenRun = run;
    screenRun.folder = QDir(out).filePath(QString::fromLatin1(screen->name));
    if (!QDir().mkpath(screenRun.folder) || !screen->shoot(screenRun)) {
      std::fprintf(stderr, "%s: the pictures of %s were not all made\n", argv[0], screen->name);
      ++failed;
    }
  }
  return failed ? 1 : 0;
}
