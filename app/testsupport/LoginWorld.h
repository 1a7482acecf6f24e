#pragma once

// A library with OAuth servers, connection records, and stand-in tools written as shell scripts into a
// private temporary folder: the gateway tool (`quillbay`) and the agents' own tools (`claude`, `codex`
// in the user's ~/.local/bin, the first place their search looks).
#include "core/agents/Agent.h"
#include "core/library/Library.h"
#include "core/store/Item.h"
#include "core/store/ServerConfig.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quillbay::app {

class LoginWorld {
public:
  // A server's state before any login, as the agent's tool tells it.
  enum class Direct { signedOut, authenticated, unknown, pending };

  LoginWorld() : library(root() / "home", root() / "user") {
    std::filesystem::create_directories(root() / "user");
    std::filesystem::create_directories(root() / "state");
  }

  std::filesystem::path root() const { return std::filesystem::path(folder.path().toStdString()); }

  quillbay::Item server(const std::string& name, const std::string& url) {
    return library.save(quillbay::Kind::mcps, name, "", R"({"type":"http","url":")" + url + R"("})", std::nullopt);
  }

  // access.json with the gateway on or off per agent.
  void access(bool claudeGateway, bool codexGateway) {
    auto policy = [](bool gateway) {
      return std::string(R"({"cacheSeconds":0,"denied":{},"disabledServers":[],"disabledSkills":[],"gateway":)") +
             (gateway ? "true" : "false") + "}";
    };
    write(library.accessPath(), R"({"claude":)" + policy(claudeGateway) + R"(,"codex":)" + policy(codexGateway) + "}");
  }

  // The agent's connection record in gateway mode, sharing `servers` as they are now, with the tool's digest.
  void sharedManifest(quillbay::Agent agent, const std::vector<quillbay::Item>& servers) {
    nlohmann::json shared = nlohmann::json::object();
    for (const quillbay::Item& item : servers) shared[item.name] = quillbay::serverConfig(item.body);
    nlohmann::json manifest{{"gatewayCLIDigest", library.gatewayDigest(gateway().string())},
                            {"gatewayServers", shared},
                            {"preserved", nlohmann::json::array()}};
    write(library.manifestPath(agent), manifest.dump(2));
  }
  void directManifest(quillbay::Agent agent) { write(library.manifestPath(agent), "{}"); }

  std::filesystem::path gateway() const { return root() / "bin" / "quillbay"; }

  // The gateway tool: `oauth status` answers `states[name]` (a status word, or "error:<code>"); `oauth
  // login-app` announces `authorize` and then reports `afterLogin`.
  void writeGateway(const std::map<std::string, std::string>& states, const std::string& authorize,
                    const std::string& afterLogin = "connected") {
    std::string script = "#!/bin/sh\nif [ \"$2\" = status ]; then\n  case \"$3\" in\n";
    for (const auto& [name, state] : states) {
      std::string answer = state.starts_with("error:") ? R"({"error":")" + state.substr(6) + R"("})"
                                                       : R"({"id":")" + name + R"(","status":")" + state + R"("})";
      script += "  " + name + ") echo '" + answer + "' ;;\n";
    }
    script += "  *) exit 3 ;;\n  esac\n  exit 0\nfi\n";
    script += "echo '{\"authorize\":\"" + authorize + "\"}'\n";
    script += "echo \"{\\\"id\\\":\\\"$3\\\",\\\"status\\\":\\\"" + afterLogin + "\\\"}\"\n";
    executable(gateway(), script);
  }

  // Claude Code's tool: `mcp get <name>` prints the server with its status; a login marks it connected, and
  // is refused, as the real tool refuses it, unless its standard input is a terminal. Servers in `refused` fail
  // their login as a refused authorization.
  void writeClaude(const std::map<std::string, std::pair<std::string, Direct>>& servers,
                   const std::set<std::string>& refused = {}) {
    std::string state = (root() / "state" / "claude").string();
    std::filesystem::create_directories(state);
    std::string script = "#!/bin/sh\nstate='" + state + "'\n";
    script += "if [ \"$2\" = login ] && ! [ -t 0 ]; then echo \"Couldn't complete authentication for \\\"$3\\\": "
              "this isn't an interactive terminal.\" >&2; exit 1; fi\n";
    script += loginBranch(state, refused);
    script += "while [ -e \"$state/.hold\" ]; do sleep 0.02; done\n";
    script += "case \"$3\" in\n";
    for (const auto& [name, entry] : servers) {
      const auto& [url, direct] = entry;
      if (direct == Direct::pending) continue;
      std::string before = direct == Direct::signedOut       ? "Status: ! Needs authentication"
                           : direct == Direct::authenticated ? "Status: ✔ Connected"
                                                             : "Status: ? Unclear";
      script += name + ") echo '" + name + ":'; echo '  Type: http'; echo '  URL: " + url + "'\n";
      script += "  if [ -e \"$state/" + name + "\" ]; then echo '  Status: ✔ Connected'; else echo '  " + before +
                "'; fi ;;\n";
    }
    script += "*) echo 'No MCP server found' >&2; exit 1 ;;\nesac\n";
    executable(root() / "user" / ".local" / "bin" / "claude", script);
  }

  // Codex's tool: `mcp list --json` lists every server given with its auth_status; a login marks it "o_auth".
  void writeCodex(const std::map<std::string, std::pair<std::string, Direct>>& servers,
                  const std::set<std::string>& refused = {}) {
    std::string state = (root() / "state" / "codex").string();
    std::filesystem::create_directories(state);
    std::string script = "#!/bin/sh\nstate='" + state + "'\n";
    script += loginBranch(state, refused);
    script += "printf '['\nsep=''\n";
    for (const auto& [name, entry] : servers) {
      const auto& [url, direct] = entry;
      if (direct == Direct::pending) continue;
      std::string before = direct == Direct::signedOut       ? "not_logged_in"
                           : direct == Direct::authenticated ? "o_auth"
                                                             : "unsupported";
      script += "if [ -e \"$state/" + name + "\" ]; then a=o_auth; else a=" + before + "; fi\n";
      script += "printf '%s{\"name\":\"" + name +
                "\",\"enabled\":true,\"transport\":{\"type\":\"streamable_http\",\"url\":\"" + url +
                "\"},\"auth_status\":\"%s\"}' \"$sep\" \"$a\"\nsep=','\n";
    }
    script += "printf ']\\n'\n";
    executable(root() / "user" / ".local" / "bin" / "codex", script);
  }

  // While held, Claude Code's tool answers no status query, so what a page shows meanwhile can be looked at.
  void holdClaude(bool held) {
    std::filesystem::path hold = root() / "state" / "claude" / ".hold";
    if (held) write(hold, "");
    else std::filesystem::remove(hold);
  }

  // Codex's tool failing every query.
  void breakCodex() { executable(root() / "user" / ".local" / "bin" / "codex", "#!/bin/sh\nexit 1\n"); }

  QTemporaryDir folder;
  quillbay::Library library;

private:
  static std::string loginBranch(const std::string& state, const std::set<std::string>& refused) {
    std::string branch = "if [ \"$2\" = login ]; then\n";
    for (const std::string& name : refused)
      branch += "  if [ \"$3\" = " + name + " ]; then echo 'Error: access_denied' >&2; exit 1; fi\n";
    branch += "  touch '" + state + "'/\"$3\"; exit 0\nfi\n";
    return branch;
  }

  static void write(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }

  static void executable(const std::filesystem::path& path, const std::string& script) {
    // A new file each time, so a script already running keeps its own text.
    std::filesystem::remove(path);
    write(path, script);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
};

}  // namespace quillbay::app
