#pragma once

// Test stand-ins for the usage page: the window's task runner stepped by hand and a small hand-made
// report.
#include "app/testsupport/Fakes.h"
#include "core/store/Item.h"
#include "core/usage/Timestamp.h"
#include "core/usage/UsageReport.h"
#include "core/usage/UsageWindow.h"

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quillbay::app {

namespace usage_testing {

inline UsageTime at(const char* text) {
  std::optional<UsageTime> time = parseTimestamp(text);
  if (!time) throw std::invalid_argument(text);
  return *time;
}

inline UsageEvent event(Agent agent, const char* date, UsageEvent::Kind kind, std::string name,
                        std::optional<std::string> tool = std::nullopt, std::optional<bool> failed = std::nullopt) {
  return UsageEvent{agent, at(date), kind, std::move(name), std::move(tool), failed};
}

// Six events over four days of the week ending on 19 December 2026 (the tests run in UTC): MCP calls
// of github (one failed, one unknown) and linear (unknown), a skill use and a SKILL.md read of pdf.
inline UsageReport handMadeReport() {
  using Kind = UsageEvent::Kind;
  UsageReport report;
  report.events = {
      event(Agent::claude, "2026-12-19T13:00:00Z", Kind::mcp, "github", "create_issue", false),
      event(Agent::codex, "2026-12-19T12:00:00Z", Kind::mcp, "github", "create_issue", true),
      event(Agent::claude, "2026-12-18T10:00:00Z", Kind::skill, "pdf"),
      event(Agent::codex, "2026-12-17T09:00:00Z", Kind::read, "pdf"),
      event(Agent::claude, "2026-12-17T08:00:00Z", Kind::mcp, "linear", "search"),
      event(Agent::codex, "2026-12-16T07:00:00Z", Kind::mcp, "github", "list_prs"),
  };
  report.files = 5;
  report.days = UsageWindow().days(at("2026-12-19T14:05:00Z"), 7);
  return report;
}

inline Item item(Kind kind, std::string name) {
  Item value;
  value.kind = kind;
  value.name = std::move(name);
  value.title = value.name;
  return value;
}

// Used: pdf and github. Unused: the skill "review" and the server "notion"; memories never count.
inline std::vector<Item> libraryItems() {
  return {item(Kind::skills, "review"), item(Kind::memories, "notes"), item(Kind::mcps, "github"),
          item(Kind::skills, "pdf"), item(Kind::mcps, "notion")};
}

}  // namespace usage_testing

}  // namespace quillbay::app
