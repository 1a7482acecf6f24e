// The agents page, an agent's access settings and the gateway's recent calls on a fake home.
#include "app/shots/Shots.h"

#include "app/kit/Kit.h"
#include "app/screens/access/AgentSettings.h"
#include "app/screens/activity/ActivityView.h"
#include "app/screens/agents/AgentView.h"
#include "app/support/Settings.h"
#include "app/testsupport/ScreenTesting.h"
#include "core/tests/LiveLock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdlib>
#include <fstream>
#include <iostream>

namespace quillbay::app {

namespace fs = std::filesystem;

namespace {

// Creates missing parent folders and replaces an existing file. With executable set, the owner
// gets read, write and run rights and everyone else loses theirs, as permissions are replaced and
// not added.
void write(const fs::path& path, const std::string& bytes, bool executable = false) {
  fs::create_directories(path.parent_path());
  // The stream is a temporary that closes at the end of this statement, so the rights below are
  // set on a complete file.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  if (executable) fs::permissions(path, fs::perms::owner_all);
}

// A throwaway home with two connected agents, a few library items and a call log. Member order
// matters: folder comes first because the paths and the library are built from it, and it is
// destroyed last, which removes the files after the library is gone.
struct Home {
  QTemporaryDir folder;
  fs::path root = folder.path().toStdString();
  Library library{root / "home", root / "user"};
  fs::path helper = root / "libexec/quillbay/QuillbayMCP";
  fs::path tool = root / "user/.local/bin/quillbay";

  Home() {
    library.initialize();
    // The agents' own files exist before anything is connected, so the plans below work on a home
    // already in use.
    write(root / "user/.claude.json", "{\n  \"theme\": \"dark\"\n}\n");
    write(root / "user/.claude/CLAUDE.md", "# Minhas notas\n");
    write(root / "user/.codex/config.toml", "model = \"o3\"\n");
    write(helper, "#!/bin/sh\nexit 0\n", true);
    write(tool, "#!/bin/sh\necho gateway\n", true);
    library.save(
        Kind::skills, "deploy-checklist", "",
        "---\nname: deploy-checklist\ndescription: Passos para publicar uma versão sem surpresas.\n---\n# Deploy\n",
        std::nullopt);
    library.save(Kind::skills, "code-review", "",
                 "---\nname: code-review\ndescription: Revisão de código com foco em riscos e testes.\n---\n# Review\n",
                 std::nullopt);
    library.save(Kind::mcps, "linear", "", R"({"type":"http","url":"https://mcp.linear.app/mcp"})", std::nullopt);
    library.save(Kind::mcps, "notion", "", R"({"type":"http","url":"https://mcp.notion.com/mcp"})", std::nullopt);
    library.save(Kind::mcps, "local-db", "",
                 R"({"type":"stdio","command":"npx","args":["-y","db-mcp"],"env":["DB_URL"]})", std::nullopt);
    // Claude Code connected directly, Codex through the gateway stand-in.
    library.apply(library.plan(Agent::claude, helper, false, std::nullopt, ""));
    // Starts from the agent's current access and changes only the fields the pictures need; the
    // edited draft then goes into the plan, which apply carries out.
    AccessDraft draft = library.access(Agent::codex, false);
    draft.settings.gateway = true;
    draft.settings.cacheSeconds = 60;
    // Denied tools are listed per server, so the same tool name on another server is not affected.
    draft.settings.denied = {{"quillbay", {"save_memory"}}, {"linear", {"delete_issue", "archive_project"}}};
    draft.settings.disabledSkills = {"code-review"};
    library.apply(library.plan(Agent::codex, helper, false, draft, tool.string()));
    logCalls();
  }

  // Writes eight calls, all by codex, one JSON object per line. Claude gets none, which the empty
  // activity picture relies on.
  void logCalls() {
    fs::create_directories(library.home() / "activity");
    // Cut to milliseconds because the count is written as the "at" value; the clock's own unit
    // differs between platforms.
    auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    struct Call {
      const char* server;
      const char* tool;
      double ms;
      bool ok;
      bool cached;
    } calls[] = {{"quillbay", "search_memories", 42, true, false}, {"linear", "list_issues", 318, true, false},
                 {"linear", "list_issues", 2.5, true, true},       {"notion", "search", 1234, false, false},
                 {"quillbay", "read_memory", 8, true, true},       {"quillbay", "search_skills", 27, true, false},
                 {"linear", "get_issue", 196, true, false},        {"notion", "fetch", 640, true, false}};
    int minute = 3;
    for (const Call& call : calls) {
      // The step is added before use, so the calls lie 20, 37, 54 and so on up to 139 minutes
      // back, the first in the table being the newest.
      auto at = now - std::chrono::minutes(minute += 17);
      // The file name comes from the call's time, so the calls may spread over more than one file;
      // append mode keeps the lines already written. The JSON is put together by hand without
      // escaping, so names in the table must not contain quotes or backslashes.
      std::ofstream(library.home() / "activity" / callLogFileName(at), std::ios::app)
          << R"({"at":)" << at.time_since_epoch().count() << R"(,"agent":"codex","server":")" << call.server
          << R"(","tool":")" << call.tool << R"(","durationMs":)" << call.ms << R"(,"ok":)"
          << (call.ok ? "true" : "false") << R"(,"cached":)" << (call.cached ? "true" : "false") << "}\n";
    }
  }
};

// The page as the window's detail column shows it: on paper, with the column's margins.
struct Frame {
  QWidget window;
  Frame() {
    window.resize(900, 720);
    QPalette palette = window.palette();
    // The colour is read here once, so a frame has to be created after the scheme is set and
    // cannot be reused for the other one.
    palette.setColor(QPalette::Window, kit::Color::paper());
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    new QVBoxLayout(&window);
    window.layout()->setContentsMargins(24, 24, 24, 24);
  }
  // Can be called repeatedly on one frame: it shows the window, serves events for 150 ms, grabs
  // what is there and prints the path.
  void shoot(const QString& file) {
    window.show();
    serveEvents(150);  // let layouts settle and queued shows run
    window.grab().save(file);
    std::cout << file.toStdString() << "\n";
  }
};

// Configuring and previewing finish later, so this waits until the view is no longer busy; a
// picture or a read of the draft before that could catch the old state.
void settle(AgentView& view) {
  waitFor([&] { return !view.busy(); });
}

// Walks one view through its states in a fixed order, where each step starts from what the last
// one left open. It previews plans but applies none, so the home stays as it was built.
void shots(Home& home, const QString& folder, const QString& scheme) {
  Settings settings;
  ThreadTaskRunner tasks;
  StubGatewayTool gateway;
  FakePicker picker;
  AgentServices services{settings, tasks, gateway, picker};
  AgentSetup setup{home.helper, "/usr/bin/Quillbay", false, {home.root / "user/.local/bin"}};
  // Gives, for instance, folder/list-light.png for the name list in the light scheme.
  auto path = [&](const QString& name) { return folder + "/" + name + "-" + scheme + ".png"; };

  {
    Frame frame;
    auto* view = new AgentView(home.library, services, setup);
    frame.window.layout()->addWidget(view);
    frame.shoot(path("list"));
    view->state().configure(Agent::codex, false);
    settle(*view);
    frame.shoot(path("editor-gateway"));
    view->state().setActivity(true);
    frame.shoot(path("editor-activity"));
    // The second shot has the same name and replaces the first, so the picture kept was taken
    // after 150 + 300 + 150 ms of served events, which gives the calls time to appear.
    serveEvents(300);
    frame.shoot(path("editor-activity"));
    view->state().setActivity(false);
    view->state().preview(Agent::codex, false);
    settle(*view);
    frame.shoot(path("review-unchanged"));
    // The review is closed before the editor is left; the next agent is configured from the list.
    view->state().closeReview();
    view->state().leaveEditor();
    view->state().configure(Agent::claude, false);
    settle(*view);
    frame.shoot(path("editor-direct"));
    // A copy of the draft's settings, readable only because settle has waited for the draft to
    // exist. The changes reach the view through setSettings.
    AgentAccess gatewayOn = view->state().editing()->settings;
    gatewayOn.gateway = true;
    gatewayOn.cacheSeconds = 300;
    gatewayOn.denied = {{"notion", {"update_page"}}};
    view->state().setSettings(gatewayOn);
    view->state().setGatewayCLI(QString::fromStdString(home.tool.string()));
    view->state().preview(Agent::claude, false);
    settle(*view);
    frame.shoot(path("review-gateway"));
    view->state().closeReview();
    // The draft now differs from the stored access, so leaving asks first instead of going back to
    // the list.
    view->state().leaveEditor();
    serveEvents(150);
    if (auto* dialog = view->findChild<QMessageBox*>("discard")) {
      dialog->grab().save(path("discard"));
      // Rejecting keeps the editor and its changes, which is why leaving again below brings the
      // question up a second time.
      dialog->reject();
    }
    view->state().leaveEditor();
    serveEvents(50);
    // This time the changes are dropped. The button is found by its visible text, so a new label
    // in the dialog must be changed here too, or the editor stays open for the next steps.
    if (auto* dialog = view->findChild<QMessageBox*>("discard"))
      for (QAbstractButton* button : dialog->buttons())
        if (button->text() == "Descartar e voltar") button->click();
    serveEvents(50);
    // The second argument asks for a plan that disconnects the agent; the earlier previews passed
    // false.
    view->state().preview(Agent::codex, true);
    settle(*view);
    frame.shoot(path("review-disconnect"));
    view->state().closeReview();
    {
      // Holds the library's lock until the end of this block, so the configure call meets a busy
      // library and the list shows the problem. The picture must be taken inside the block.
      quillbay::testing::LiveLock held(home.library.home());
      view->state().configure(Agent::claude, false);
      settle(*view);
      frame.shoot(path("list-problem"));
    }
  }
  {
    // The shipped tool's form of the gateway section, and an agent without calls.
    gateway.shipped = ManagedGateway{(home.root / "share/quillbay/Gateway/quillbay").string(), "1.4.0", "v22.11.0"};
    // A new frame and view, so nothing from the walk above carries over and the view is built with
    // the shipped gateway already set.
    Frame frame;
    auto* view = new AgentView(home.library, services, setup);
    frame.window.layout()->addWidget(view);
    view->state().configure(Agent::claude, false);
    settle(*view);
    AgentAccess gatewayOn = view->state().editing()->settings;
    // Claude is still connected directly, as none of the plans above was applied, so the gateway
    // is switched on in the draft alone.
    gatewayOn.gateway = true;
    view->state().setSettings(gatewayOn);
    frame.shoot(path("editor-shipped"));
    view->state().setActivity(true);
    serveEvents(300);
    frame.shoot(path("activity-empty"));
  }
}

}  // namespace

// One home serves every scheme, which works because the walk leaves it unchanged. The theme is set
// before each walk since the widgets read their colours while being built.
bool agentShots(const ShotRun& run) {
  Home home;
  for (kit::Scheme scheme : run.schemes) {
    kit::Theme::setScheme(scheme);
    shots(home, run.folder, scheme == kit::Scheme::light ? "light" : "dark");
  }
  return true;
}

}  // namespace quillbay::app
