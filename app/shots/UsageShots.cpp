// Pictures of the usage page over generated session logs of both agents (several servers and skills,
// failed calls, one unreadable line so the scan is partial), in the light and the dark appearance.
#include "app/shots/Shots.h"

#include "app/kit/Motion.h"
#include "app/screens/usage/DailyChart.h"
#include "app/screens/usage/UsageParts.h"
#include "app/screens/usage/UsageView.h"
#include "core/usage/Timestamp.h"

#include "app/kit/Kit.h"
#include "app/kit/Palette.h"
#include "app/kit/Theme.h"
#include "app/support/ThreadTaskRunner.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace quillbay::app {

namespace fs = std::filesystem;
using json = nlohmann::json;
using SystemClock = std::chrono::system_clock;

namespace {

// Writes made-up session logs for both agents into a temporary home, then walks the usage page
// through its introduction, progress, report, filter and empty states. Logs makes the lines from a
// seeded generator, the page scans them on a task thread, and the pictures wait for the report to
// arrive. PageHost gives the page its margins and background, and save() takes each state once per
// requested scheme. The steps build on each other: the filter, the window height and the number of
// days stay as the step before left them.
std::string stamp(SystemClock::time_point time) { return formatTimestamp(time); }

// Carries the generator and the call counter through a whole run of write(). The order of the
// pick() calls decides the data, so adding or moving one changes everything generated after it.
struct Logs {
  // A fixed seed gives the same tools and outcomes in each run; only the times move, as they count
  // back from now.
  std::mt19937 random{20261219};
  // Shared by both agents' turns, so no two calls in the generated logs carry the same number.
  int counter = 0;
  // Gives 0 to n - 1; n must be above zero, as it is the divisor.
  int pick(int n) { return static_cast<int>(random() % n); }

  // Returns two lines: the assistant's tool call and, two seconds later, the user record with its
  // result. The shared id is what ties the result to the call.
  std::string claudeTurn(SystemClock::time_point time) {
    const std::string id = "toolu_" + std::to_string(++counter);
    static const std::vector<std::pair<std::string, json>> tools{
        {"mcp__github__create_issue", {{"title", "x"}}},
        {"mcp__github__list_pull_requests", json::object()},
        {"mcp__github__get_file_contents", json::object()},
        {"mcp__linear__search_issues", {{"query", "q"}}},
        {"mcp__linear__create_issue", json::object()},
        {"mcp__notion__search", json::object()},
        {"mcp__figma__get_file", json::object()},
        {"Skill", {{"skill", "pdf"}}},
        {"Skill", {{"skill", "review"}}},
        {"Read", {{"file_path", "/home/dev/.claude/skills/deploy/SKILL.md"}}},
        {"mcp__sentry__search_issues", json::object()},
    };
    const auto& [name, input] = tools[pick(static_cast<int>(tools.size()))];
    // nlohmann::json reads a braced list of name and value pairs as an object, so json::array is
    // spelled out to keep "content" a list even with a single entry.
    std::string out =
        json{{"timestamp", stamp(time)},
             {"type", "assistant"},
             {"message",
              {{"content", json::array({{{"type", "tool_use"}, {"id", id}, {"name", name}, {"input", input}}})}}}}
            .dump() +
        "\n";
    json result{{"type", "tool_result"}, {"tool_use_id", id}, {"content", "ok"}};
    // Of ten outcomes, 0 to 6 succeed, 7 and 8 fail, and 9 leaves "is_error" out, so the scan also
    // meets a result that doesn't say.
    const int outcome = pick(10);
    if (outcome < 7) result["is_error"] = false;
    else if (outcome < 9) result["is_error"] = true;
    out += json{{"timestamp", stamp(time + std::chrono::seconds(2))},
                {"type", "user"},
                {"message", {{"content", json::array({result})}}}}
               .dump() +
           "\n";
    return out;
  }

  // dump() without an indent writes no line breaks and escapes those inside strings, so even the
  // multi-line skill text below stays one record on one line.
  std::string codexLine(SystemClock::time_point time, const std::string& type, json payload) {
    return json{{"timestamp", stamp(time)}, {"type", type}, {"payload", std::move(payload)}}.dump() + "\n";
  }

  std::string codexTurn(SystemClock::time_point time) {
    const std::string id = "call_" + std::to_string(++counter);
    // One turn in six is a skill given in a user message and one in six a shell command reading a
    // skill's file; the other four are server calls.
    switch (pick(6)) {
      case 0:
        return codexLine(time, "response_item",
                         {{"type", "message"},
                          {"role", "user"},
                          {"content", json::array({{{"type", "input_text"},
                                                    {"text", "<skill>\n<name>pdf</name>\n<path>/home/dev/.codex/skills/"
                                                             "pdf/SKILL.md</path>\nUse it.</skill>"}}})}});
      case 1:
        return codexLine(time, "response_item",
                         {{"type", "function_call"},
                          {"name", "exec_command"},
                          {"call_id", id},
                          {"arguments", R"({"cmd":"sed -n '1,200p' /home/dev/.codex/skills/review/SKILL.md"})"}});
      default: {
        static const std::vector<std::pair<std::string, std::string>> calls{{"github", "create_issue"},
                                                                            {"github", "search_code"},
                                                                            {"linear", "search_issues"},
                                                                            {"vercel", "list_deployments"},
                                                                            {"notion", "fetch"}};
        const auto& [server, tool] = calls[pick(static_cast<int>(calls.size()))];
        // The call fails outright one time in eight, and otherwise reports isError one time in
        // nine: 1/8 + 7/8 × 1/9, so about two in nine calls fail in one of the two forms.
        json result = pick(8) == 0 ? json{{"Err", "timeout"}}
                                   : json{{"Ok", {{"content", json::array()}, {"isError", pick(9) == 0}}}};
        // The call and its end event are separate lines with the same call_id; the server is named
        // in the namespace of the first and in the invocation of the second.
        return codexLine(time, "response_item",
                         {{"type", "function_call"},
                          {"name", tool},
                          {"namespace", "mcp__" + server},
                          {"call_id", id},
                          {"arguments", "{}"}}) +
               codexLine(time + std::chrono::seconds(1), "event_msg",
                         {{"type", "mcp_tool_call_end"},
                          {"call_id", id},
                          {"invocation", {{"server", server}, {"tool", tool}}},
                          {"result", result}});
      }
    }
  }

  void write(const fs::path& home) {
    const auto now = SystemClock::now();
    for (int session = 0; session < 14; ++session) {
      // Even sessions are Claude's and odd ones Codex's, seven each. The unreadable line of
      // session 3 therefore lands in a Codex log.
      const bool claude = session % 2 == 0;
      fs::path file = claude
                          ? home / ".claude/projects/-home-dev-app" / ("session-" + std::to_string(session) + ".jsonl")
                          : home / ".codex/sessions/2026/12" / ("rollout-" + std::to_string(session) + ".jsonl");
      fs::create_directories(file.parent_path());
      std::ofstream out(file, std::ios::binary);
      // Spreads the starts over six days: session 8 gives 24 × 2 + 3 × pick(6) + 2, so 50 to 65
      // hours ago. Across the sessions the range is 2 to 137 hours.
      auto time = now - std::chrono::hours(24 * (session % 6) + 3 * pick(6) + 2);
      const int turns = 6 + pick(14);
      for (int turn = 0; turn < turns; ++turn) {
        time += std::chrono::minutes(1 + pick(9));
        // Up to 19 turns of at most 9 minutes make 171 minutes, more than the 2 hours of the
        // latest possible start, so a session stops before a turn would begin in the future.
        if (time > now) break;
        out << (claude ? claudeTurn(time) : codexTurn(time));
      }
      // One line the scan cannot read: the report says it is partial.
      if (session == 3)
        out << R"({"type":"tool_use","timestamp": broken)"
            << "\n";
    }
  }
};

Item item(Kind kind, const std::string& name) {
  Item value;
  value.kind = kind;
  value.name = name;
  value.title = name;
  return value;
}

// The page as the window holds it: on paper, inside the window's margins.
class PageHost : public QWidget {
public:
  // The layout makes the page a child of this host, which then deletes it; the page must be
  // created with new.
  explicit PageHost(QWidget* page) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->addWidget(page);
  }

protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kit::Color::paper()); }
};

void settle(int milliseconds = 120) {
  QTest::qWait(milliseconds);
  QApplication::processEvents();
}

// Leaves the light scheme set whatever was asked for, so each next step starts from the same
// appearance. The name "3-report" becomes 3-report-light.png and 3-report-dark.png.
void save(QWidget* widget, const QString& folder, const QString& name, const std::vector<kit::Scheme>& schemes) {
  for (kit::Scheme scheme : schemes) {
    kit::Theme::setScheme(scheme);
    settle(60);
    const QString path = folder + "/" + name + (scheme == kit::Scheme::light ? "-light.png" : "-dark.png");
    widget->grab().save(path);
    std::printf("%s\n", qPrintable(path));
  }
  kit::Theme::setScheme(kit::Scheme::light);
}

}  // namespace

// Returns false when the temporary home can't be made or one of the three scans has no report
// within ten seconds; pictures saved before that stay in the folder.
bool usageShots(const ShotRun& run) {
  kit::Motion::setForced(true);
  const QString folder = run.folder;
  // Hides the function of the same name to fill in the schemes, hence the app:: inside; without it
  // the name would mean the lambda itself.
  auto save = [&](QWidget* widget, const QString& folder, const QString& name) {
    app::save(widget, folder, name, run.schemes);
  };

  std::string pattern = (fs::temp_directory_path() / "usage-shots-home-XXXXXX").string();
  // mkdtemp writes the final name over the X's in this same buffer, so the path may be read from
  // it only afterwards.
  if (!::mkdtemp(pattern.data())) return false;
  const fs::path home = pattern;
  Logs().write(home);

  // "changelog" and "cloudflare-docs" appear in no generated call, which leaves something unused
  // to report. The logs in turn name servers missing here, such as figma and vercel.
  const std::vector<Item> items{item(Kind::skills, "pdf"),        item(Kind::mcps, "github"),
                                item(Kind::memories, "decisoes"), item(Kind::skills, "changelog"),
                                item(Kind::mcps, "linear"),       item(Kind::mcps, "cloudflare-docs"),
                                item(Kind::skills, "review"),     item(Kind::mcps, "notion")};
  // Declared before the host so that it outlives the page that runs its scans on it.
  ThreadTaskRunner tasks;
  // The scan waits a little first, so the progress text can be pictured.
  auto* view = new UsageView(Library(home / ".quillbay", home), items, tasks,
                             [](const Library& library, int days, std::optional<Agent> agent, std::stop_token stop) {
                               // Has to outlast both progress pictures: save() settles 60 ms per
                               // scheme, so 120 ms plus the grabbing, well within 600.
                               std::this_thread::sleep_for(std::chrono::milliseconds(600));
                               return library.usage(days, agent, std::move(stop));
                             });
  PageHost host(view);
  host.resize(900, 702);
  host.show();
  settle();
  save(&host, folder, "1-introduction");

  view->actionButton()->click();
  save(&host, folder, "2-progress");
  if (!QTest::qWaitFor([&] { return view->state().report().has_value(); }, 10000)) return false;
  settle();
  save(&host, folder, "3-report");

  host.resize(900, 2300);
  settle();
  if (auto* unused = view->details()->findChild<DisclosureGroup*>()) unused->setOpen(true);
  settle();
  save(&host, folder, "4-report-full");

  view->serverPicker()->setCurrentIndex(view->serverPicker()->findText("github"));
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is sent
  // by hand for the page to react as to a click.
  emit view->serverPicker()->activated(view->serverPicker()->currentIndex());
  settle();
  save(&host, folder, "5-filtered-full");

  host.resize(900, 702);
  view->state().setDays(30);
  view->actionButton()->click();
  if (!QTest::qWaitFor([&] { return view->state().report().has_value(); }, 10000)) return false;
  settle();
  save(&host, folder, "6-thirty-days");

  // An agent with no sessions: the header, the warning of a partial scan if any, the empty state.
  fs::remove_all(home / ".codex");
  // With the .codex folder gone this scan finds no sessions, and the unreadable line went with it.
  view->state().setAgent(Agent::codex);
  view->actionButton()->click();
  if (!QTest::qWaitFor([&] { return view->state().report().has_value(); }, 10000)) return false;
  settle();
  save(&host, folder, "7-empty");

  fs::remove_all(home);
  return true;
}

}  // namespace quillbay::app
