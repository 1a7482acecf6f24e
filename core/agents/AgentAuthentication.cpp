/*
 * Finds one agent's command-line tool, runs its mcp subcommands and translates what it prints into
 * login states. Construction fixes the search path and the executable; statuses and login then
 * both go through run, which sets up the process and turns its outcome into output, a Failure or
 * Cancelled. Codex answers for all servers in one JSON list, while Claude Code is asked about each
 * server and answers in text lines. login asks for the state first and starts the tool's login
 * only if the server is known there.
 */
#include "core/agents/AgentAuthentication.h"

#include "core/store/Files.h"
#include "core/support/Cancelled.h"
#include "core/support/Failure.h"
#include "core/support/Json.h"
#include "core/support/Text.h"

#include <sys/stat.h>
#include <unistd.h>

namespace quillbay {

namespace fs = std::filesystem;

namespace {

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// Works from the general to the particular: an unreadable list is failed, a server that is absent,
// disabled or at another address is pending, and only a matching one has its login state read.
AuthenticationStatus codexStatus(const std::string& output, const Item& item, const std::string& endpoint) {
    std::optional<json> answer = jsonValue(output);
    if (!answer || !answer->is_array()) return AuthenticationStatus::failed;
    const json& list = *answer;
    for (const json& entry : list)
        if (!entry.is_object()) return AuthenticationStatus::failed;

    const json* server = nullptr;
    for (const json& entry : list) {
        auto name = entry.find("name");
        if (name != entry.end() && name->is_string() && name->get<std::string>() == item.name) {
            server = &entry;
            break;
        }
    }
    if (!server) return AuthenticationStatus::pending;
    // Only an explicit false disables the server; a missing or non-boolean value counts as
    // enabled.
    if (auto enabled = server->find("enabled");
        enabled != server->end() && enabled->is_boolean() && !enabled->get<bool>())
        return AuthenticationStatus::pending;
    auto transport = server->find("transport");
    if (transport == server->end() || !transport->is_object()) return AuthenticationStatus::pending;
    auto url = transport->find("url");
    // The address must match character for character, so a server of the same name pointing
    // elsewhere, or differing by a trailing slash, is still pending.
    if (url == transport->end() || !url->is_string() || url->get<std::string>() != endpoint)
        return AuthenticationStatus::pending;
    auto auth = server->find("auth_status");
    if (auth == server->end() || !auth->is_string()) return AuthenticationStatus::unknown;
    const std::string& state = auth->get_ref<const std::string&>();
    if (state == "not_logged_in") return AuthenticationStatus::signedOut;
    if (state == "o_auth" || state == "oauth") return AuthenticationStatus::oauth;
    return AuthenticationStatus::unknown;
}

AuthenticationStatus claudeStatus(const std::string& output, const std::string& endpoint) {
    std::string text = text::replacingInvalidUtf8(output);
    std::vector<std::string> lines;
    for (std::string_view line : text::lines(text)) lines.push_back(text::trimmed(line));

    bool listed = false;
    // The whole trimmed line must match, so an address that merely begins with the endpoint does
    // not count.
    for (const std::string& line : lines) listed = listed || line == "URL: " + endpoint;
    if (!listed) return AuthenticationStatus::pending;
    for (const std::string& line : lines) {
        // The first status line decides; later ones are not read.
        if (!line.starts_with("Status:")) continue;
        std::string status = text::lowercased(line);
        if (contains(status, "needs auth")) return AuthenticationStatus::signedOut;
        // The leading space requires a separate word: "status: disconnected" does not match and
        // reads as unknown.
        if (status.ends_with(" connected")) return AuthenticationStatus::connected;
        return AuthenticationStatus::unknown;
    }
    return AuthenticationStatus::unknown;
}

}  // namespace

std::vector<fs::path> AgentAuthentication::searchFolders(const fs::path& user, const std::string& pathVariable) {
    std::vector<fs::path> folders{
        user.string() + "/.local/bin",
        "/home/linuxbrew/.linuxbrew/bin",
        "/usr/local/bin",
        user.string() + "/.volta/bin",
    };
    std::size_t start = 0;
    // The bound includes the end position so that the last entry is handled like the others.
    // "/usr/bin::tools" splits into "/usr/bin", "" and "tools", and only the first is kept, since
    // a relative entry would depend on the working folder.
    while (start <= pathVariable.size()) {
        std::size_t end = pathVariable.find(':', start);
        if (end == std::string::npos) end = pathVariable.size();
        std::string entry = pathVariable.substr(start, end - start);
        if (entry.starts_with("/")) folders.emplace_back(entry);
        start = end + 1;
    }
    return folders;
}

AgentAuthentication::AgentAuthentication(Agent agent, const LibraryHome& library)
    : AgentAuthentication(agent, library, library.host().environment()) {}

AgentAuthentication::AgentAuthentication(Agent agent, const LibraryHome& library, Environment environment)
    : agent(agent), directory(library.user()), environment(std::move(environment)), host(library.host()) {
    // The parameter of the same name has been moved from, so the member must be read through
    // this->. Without a PATH, only the fixed folders are searched.
    auto inherited = this->environment.find("PATH");
    std::vector<fs::path> folders =
        searchFolders(directory, inherited != this->environment.end() ? inherited->second : std::string());
    for (std::size_t index = 0; index < folders.size(); ++index) {
        if (index > 0) path += ":";
        path += folders[index].string();
    }
    // The first match wins, so the fixed folders take precedence over the inherited PATH. If none
    // matches, executable stays empty and run and statuses deal with that.
    for (const fs::path& folder : folders) {
        fs::path candidate = folder / std::string(id(agent));
        if (executableFile(candidate)) {
            executable = candidate;
            break;
        }
    }
}

std::string AgentAuthentication::run(ToolRun kind, const std::vector<std::string>& arguments,
                                     const std::stop_token& stop) const {
    if (!executable) throw Failure("Instale a CLI do " + std::string(title(agent)) + ".", FailureKind::missingTool);

    Process process;
    process.program = *executable;
    process.arguments = {"mcp"};
    process.arguments.insert(process.arguments.end(), arguments.begin(), arguments.end());
    process.environment = environment;
    setVariable(process.environment, "PATH", path);
    setVariable(process.environment, "NO_COLOR", "1");
    if (agent == Agent::claude && kind == ToolRun::query)
        setVariable(process.environment, "MCP_TIMEOUT", std::to_string(connectionWait.count()));
    process.terminalInput = agent == Agent::claude && kind == ToolRun::login;
    process.workingDirectory = directory;
    // A login's diagnostics on standard error choose its failure message; a query's are noise.
    process.standardError = kind == ToolRun::login ? Sink::output : Sink::discard;
    process.timeLimit = timeLimits[kind];
    process.grace = grace;
    process.stop = stop;

    ProcessResult result = host.run(process);
    // Cancellation is told apart before any failure, because callers rethrow Cancelled but turn
    // other exceptions into a state.
    if (result.cancelled) throw Cancelled();
    if (result.overflowed)
        throw Failure("A CLI do " + std::string(title(agent)) + " escreveu mais de 4 MiB e foi interrompida.");
    if (result.succeeded()) return result.output;
    if (kind != ToolRun::login) throw Failure("Não foi possível consultar a CLI do " + std::string(title(agent)) + ".");

    // The output is lowercased once so the phrases below match in any case. They are tried in
    // order, and the first match picks the message.
    std::string said = text::lowercased(text::replacingInvalidUtf8(result.output));
    const std::string toolTitle(title(agent));
    if (contains(said, "unknown command") || contains(said, "unrecognized subcommand"))
        throw Failure("Atualize a CLI do " + toolTitle + " para usar mcp login ou ative o gateway em Agentes.");
    if (contains(said, "access_denied") || contains(said, "cancelled"))
        throw Failure("Autorização cancelada ou recusada no " + toolTitle + ".");
    if (result.exitSignal || result.timedOut || result.cancelled || contains(said, "timed out"))
        throw Failure("Login interrompido. Tente novamente e conclua a autorização em até três minutos.");
    // The last argument is the server's name, as login passes it; a login run therefore needs a
    // non-empty argument list.
    throw Failure("Falha no login direto. Para ver o diagnóstico local, execute " + std::string(id(agent)) +
                  " mcp login " + arguments.back() + " no Terminal.");
}

std::map<std::string, AuthenticationStatus> AgentAuthentication::statuses(const std::vector<Item>& items,
                                                                          std::stop_token stop) const {
    std::map<std::string, AuthenticationStatus> result;
    // With nothing to ask about, the tool is not started.
    if (items.empty()) return result;

    std::optional<std::string> codexAnswer;
    // One listing serves every item, so Codex runs at most once per call, however many servers
    // there are.
    if (agent == Agent::codex && executable) {
        try {
            codexAnswer = run(ToolRun::query, {"list", "--json"}, stop);
        } catch (const Cancelled&) {
            throw;
        } catch (const std::exception&) {
            // Not reported: every server of this query reads as not verifiable.
        }
    }

    for (const Item& item : items) {
        std::optional<std::string> endpoint = item.oauthEndpoint();
        // Items without an OAuth endpoint get no entry at all, which login relies on to refuse
        // them.
        if (!endpoint) continue;
        AuthenticationStatus status = AuthenticationStatus::failed;
        if (!executable) {
            status = AuthenticationStatus::unavailable;
        } else if (agent == Agent::codex) {
            status = codexAnswer ? codexStatus(*codexAnswer, item, *endpoint) : AuthenticationStatus::failed;
        } else {
            try {
                status = claudeStatus(run(ToolRun::query, {"get", item.name}, stop), *endpoint);
            } catch (const Cancelled&) {
                throw;
            } catch (const std::exception&) {
                status = AuthenticationStatus::pending;  // the tool does not know the server
            }
        }
        // Results are keyed by name, so of two items with the same name the later one's state
        // remains.
        result[item.name] = status;
    }
    return result;
}

void AgentAuthentication::login(const Item& item, std::stop_token stop) const {
    std::map<std::string, AuthenticationStatus> states = statuses({item}, stop);
    auto state = states.find(item.name);
    // Signed out, already signed in and unknown all go on to the login; only states showing that
    // the tool cannot be used, or does not have this server at this address, stop it.
    if (state == states.end() || state->second == AuthenticationStatus::pending ||
        state->second == AuthenticationStatus::unavailable || state->second == AuthenticationStatus::failed)
        throw Failure("Confira a conexão e o endereço do servidor em Agentes.");
    // The tool's output is dropped on success, so returning normally is the only sign that the
    // login succeeded.
    run(ToolRun::login, {"login", item.name}, stop);
}

}  // namespace quillbay
