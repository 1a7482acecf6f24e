// Pictures of the logins page with stand-in tools: every shared state, a failing query, an unshared server,
// Codex's own logins opened, a login under way and the empty page, in the light and the dark appearance.
#include "app/shots/Shots.h"

#include "app/screens/logins/AuthenticationView.h"
#include "app/screens/logins/DirectLogins.h"
#include "app/screens/logins/DirectLoginsState.h"

#include "app/kit/Kit.h"
#include "app/support/DesktopUrlOpener.h"
#include "app/support/Settings.h"
#include "app/support/ThreadTaskRunner.h"
#include "app/testsupport/LoginWorld.h"
#include "core/agents/ManagedGateway.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <iostream>

namespace quillbay::app {

using Direct = LoginWorld::Direct;

namespace {

template <typename Condition>
void serve(Condition condition) {
  serveUntil(condition, 15000);
}

void save(QWidget& widget, const QString& path) { saveShot(widget, path); }

}  // namespace

bool loginShots(const ShotRun& run) {
  const QString folder = run.folder;

  LoginWorld world;
  // The order matters: the last entry, "interno", is the one cut from the shared manifest below,
  // and it is also absent from the gateway's answers. A new server belongs before it.
  std::vector<Item> servers{
      world.server("notion", "https://mcp.notion.com/mcp"),
      world.server("linear", "https://mcp.linear.app/sse"),
      world.server("figma", "https://mcp.figma.com/mcp"),
      world.server("vercel", "https://mcp.vercel.com"),
      world.server("cloudflare-docs", "https://docs.mcp.cloudflare.com/sse"),
      world.server("interno", "https://mcp.interno.example.com/v1/servidor/muito/longo/para/caber/na/linha/mcp"),
  };
  world.writeGateway({{"notion", "connected"},
                      {"linear", "expired"},
                      {"figma", "inactive"},
                      {"vercel", "disconnected"},
                      {"cloudflare-docs", "error:timeout"}},
                     "https://auth.example.com/authorize");
  world.access(true, false);
  world.sharedManifest(Agent::claude, {servers.begin(), servers.end() - 1});
  world.directManifest(Agent::codex);
  // Codex knows just three of the six servers, one for each direct state: signed in, signed out
  // and unknown.
  world.writeCodex({{"notion", {"https://mcp.notion.com/mcp", Direct::authenticated}},
                    {"linear", {"https://mcp.linear.app/sse", Direct::signedOut}},
                    {"figma", {"https://mcp.figma.com/mcp", Direct::unknown}}});

  Settings settings;
  settings.setValue(QString::fromStdString(gatewaySettingKey(Agent::claude)),
                    QString::fromStdString(world.gateway().string()));
  ThreadTaskRunner tasks;
  // Answers that the address was opened without starting a browser.
  DesktopUrlOpener opener([](const QUrl&) { return true; });
  LoginServices services{tasks, opener, settings};

  for (kit::Scheme scheme : run.schemes) {
    kit::Theme::setScheme(scheme);
    const QString suffix = scheme == kit::Scheme::light ? "light" : "dark";

    AuthenticationView page(world.library, servers, false, services);
    page.resize(880, 1240);
    page.show();
    serve([&] { return !page.state().checking(); });
    save(page, folder + "/logins-" + suffix + ".png");

    for (DirectLoginsState* group : page.state().groups()) group->setExpanded(true);
    // A group is ready once it has as many states as servers: with 2 states for 3 servers the wait
    // goes on, and a group without servers counts as ready at once.
    serve([&] {
      for (DirectLoginsState* group : page.state().groups())
        if (group->states().size() < group->servers().size()) return false;
      return true;
    });
    save(page, folder + "/logins-direct-" + suffix + ".png");

    // A login under way: the header's text, the row's progress and the disabled list.
    page.resize(880, 700);
    page.setWorking(true);
    save(page, folder + "/logins-working-" + suffix + ".png");
    // Only the flag was set, no login was started, so clearing it is enough to end the state.
    page.setWorking(false);

    AuthenticationView empty(world.library, {}, false, services);
    empty.resize(880, 600);
    empty.show();
    serve([&] { return !empty.state().checking(); });
    save(empty, folder + "/logins-empty-" + suffix + ".png");
  }
  return true;
}

}  // namespace quillbay::app
