/*
 * Runs an external command-line tool to read or start a server's shared OAuth login, and turns its
 * JSON answer into a GatewayLoginStatus. Reading and logging in share run, which tells them apart
 * by whether it was given an open callback. run compares the tool's digest with checksum before
 * starting it, then judges the output while the process is alive, because a login has to open the
 * browser before the tool can finish. Whatever follows the authorization line is the answer;
 * output that does not fit becomes a Failure with text for the user.
 */
#include "core/agents/GatewayAuthentication.h"

#include "core/agents/GatewayTool.h"
#include "core/agents/ManagedGateway.h"
#include "core/support/Cancelled.h"
#include "core/support/Failure.h"
#include "core/support/Json.h"
#include "core/support/Process.h"
#include "core/support/Url.h"

#include <map>
#include <stop_token>
#include <utility>

namespace quillbay {

namespace {

const char* const changedTool = "A CLI mudou ou está ausente. Revise e aplique o acesso em Agentes.";
const char* const shippedToolProblem = "Confira a instalação da CLI e do Node.js em Agentes → Acesso.";
const char* const externalToolProblem =
    "Em Agentes → Acesso, escolha Usar CLI do app ou atualize a CLI externa e o Node.js.";
const char* const unopenedAuthorization = "Não foi possível abrir a autorização no navegador.";

// In bytes, not counting the authorization line once it is consumed: 65536 still passes, 65537
// fails.
constexpr std::size_t outputLimit = 65536;

std::string errorMessage(const std::string& code, const std::string& server) {
    static const std::map<std::string, std::string> messages{
        {"approval", "O acesso mudou. Revise e aplique o servidor em Agentes."},
        {"issuer", "Emissor diferente. Confira a origem e use quillbay oauth login ID ORIGEM no Terminal."},
        {"timeout", "Tempo esgotado. Tente novamente e autorize em até três minutos."},
        {"token", "O servidor retornou uma credencial incompatível. Confira o provedor OAuth."},
        {"storage", "Não foi possível salvar o login. Confira o acesso do agente e as permissões da pasta local."},
        {"denied", "Autorização recusada ou retorno inválido. Confira o consentimento."},
    };
    // Kept out of the map because its text holds the server name, while the map is static and
    // built once. A code found in neither place gets the general text below, so the raw code is
    // not shown.
    if (code == "exchange") return "Falha ao trocar o código de autorização. Inicie outro login em " + server + ".";
    if (auto message = messages.find(code); message != messages.end()) return message->second;
    return "Não foi possível concluir o login em " + server + ". Confira a conexão e a configuração OAuth do servidor.";
}

// A JSON object whose values are all strings, or none.
std::optional<std::map<std::string, std::string>> stringObject(std::string_view text) {
    std::optional<json> value = jsonValue(text);
    if (!value || !value->is_object()) return std::nullopt;
    std::map<std::string, std::string> result;
    // One value of another type rejects the whole object. An empty object gives an empty map,
    // which is different from none.
    for (const auto& [key, item] : value->items()) {
        if (!item.is_string()) return std::nullopt;
        result.emplace(key, item.get<std::string>());
    }
    return result;
}

// Only an https address, or plain http to a loopback literal, and never one carrying credentials.
bool acceptableAuthorization(const std::string& url) {
    std::optional<UrlComponents> parts = urlComponents(url);
    if (!parts || !parts->scheme || parts->user || parts->password || !parts->host || parts->host->empty())
        return false;
    if (*parts->scheme == "https") return true;
    return *parts->scheme == "http" && (*parts->host == "127.0.0.1" || *parts->host == "[::1]");
}

// The application's environment with PATH led by the tool's own folder and the usual install folders.
Environment toolEnvironment(const std::string& path, const Host& host) {
    Environment environment = host.environment();
    auto inherited = environment.find("PATH");
    // An empty PATH would add the working folder to the search, so it counts as none.
    std::string rest =
        inherited != environment.end() && !inherited->second.empty() ? inherited->second : "/usr/bin:/bin";
    std::string folder = fs::path(path).parent_path().string();
    // For /opt/q/quillbay with no inherited PATH this gives
    // /opt/q:/home/linuxbrew/.linuxbrew/bin:/usr/local/bin:/usr/bin:/bin. The tool's own folder
    // comes first, so programs installed beside it win over others of the same name.
    setVariable(environment, "PATH", folder + ":/home/linuxbrew/.linuxbrew/bin:/usr/local/bin:" + rest);
    return environment;
}

}  // namespace

GatewayAuthentication::GatewayAuthentication(LibraryHome library, std::string path, std::string checksum)
    : library(std::move(library)), path(std::move(path)), checksum(std::move(checksum)) {}

std::optional<std::string> GatewayAuthentication::bundledPath(const Host& host) {
    if (std::optional<ManagedGateway> shipped = ManagedGateway::bundled(host)) return shipped->path;
    return std::nullopt;
}

GatewayLoginStatus GatewayAuthentication::status(const Item& item) const { return run(item, nullptr, {}); }

GatewayLoginStatus GatewayAuthentication::login(const Item& item, const std::function<bool(const std::string&)>& open,
                                                std::stop_token stop) const {
    return run(item, &open, stop);
}

GatewayLoginStatus GatewayAuthentication::run(const Item& item, const std::function<bool(const std::string&)>* open,
                                              const std::stop_token& stop) const {
    std::optional<std::string> endpoint = item.oauthEndpoint();
    bool unchanged = false;
    try {
        // An item without an OAuth endpoint stops here before any hashing and ends in the same
        // failure as a changed tool. Past this check endpoint holds a value, which the login
        // arguments rely on.
        unchanged = endpoint && GatewayTool(library).digest(path) == checksum;
    } catch (const std::exception&) {
        // The digest's own failure is not shown: the tool is simply not the one approved.
    }
    if (!unchanged) throw Failure(changedTool, FailureKind::changedElsewhere);

    const ToolRun kind = open ? ToolRun::login : ToolRun::query;
    Process process;
    process.program = path;
    if (kind == ToolRun::login) process.arguments = {"oauth", "login-app", item.name, *endpoint};
    else process.arguments = {"oauth", "status", item.name};
    process.arguments.insert(process.arguments.end(), {"--home", library.home().string()});
    process.environment = toolEnvironment(path, library.host());
    process.workingDirectory = library.user();
    process.standardError = Sink::discard;
    process.timeLimit = timeLimits[kind];
    process.grace = grace;

    std::optional<std::string> shipped = shippedPath ? shippedPath() : bundledPath(library.host());
    // Chosen before the run because both the output handler and the checks after it use this text.
    // It depends on whether path is the application's own tool or one the user picked.
    const std::string generic = shipped && *shipped == path ? shippedToolProblem : externalToolProblem;

    // The output is judged as it arrives, so the browser opens while the tool waits for it.
    std::stop_source stopper;
    process.stop = stopper.get_token();
    // Passes the caller's stop on to stopper, which the output handler also triggers. Keeping two
    // sources lets the code after the run tell a user's cancellation from a stop caused by a
    // failure. If stop was already requested, this fires at once, before the process starts.
    std::stop_callback cancel(stop, [&] { stopper.request_stop(); });
    std::size_t consumed = 0;  // bytes of the authorization line, no longer part of the buffer
    bool opened = false;
    std::optional<std::string> failure;
    process.onOutput = [&](std::string_view output) {
        // The first failure wins; output arriving while the tool is being stopped cannot replace
        // it.
        if (failure) return;
        // The handler is given all the output so far, not just the new bytes, so the part already
        // used is skipped by offset.
        std::string_view buffer = output.substr(consumed);
        if (buffer.size() > outputLimit) {
            failure = generic;
        } else if (kind == ToolRun::login && !opened) {
            std::size_t lineEnd = buffer.find('\n');
            // The line may arrive in pieces; nothing is parsed until its newline is there.
            if (lineEnd == std::string_view::npos) return;
            auto line = stringObject(buffer.substr(0, lineEnd));
            // A first line without authorize is left unconsumed, so an error object printed
            // instead of a URL is still read as the answer after the run.
            if (!line || !line->contains("authorize")) return;
            const std::string& url = line->at("authorize");
            bool shown = false;
            try {
                shown = acceptableAuthorization(url) && (*open)(url);
            } catch (...) {
                // The browser could not be asked: the same as a refusal. Nothing may escape while the tool runs.
            }
            if (!shown) failure = unopenedAuthorization;
            // With the newline at offset 120, consumed becomes 121 and the answer starts there.
            consumed += lineEnd + 1;
            opened = shown;
        }
        if (failure) stopper.request_stop();
    };

    ProcessResult result = library.host().run(process);
    // Tested before the caller's stop, so a refused browser or oversized output is reported as
    // such even if the user also cancelled.
    if (failure) throw Failure(*failure);
    if (stop.stop_requested()) throw Cancelled();
    // The limit again, now on the final output, before it is parsed.
    if (result.output.size() - consumed > outputLimit) throw Failure(generic);

    auto answer = stringObject(std::string_view(result.output).substr(consumed));
    if (!answer) throw Failure(generic);
    // Read before the exit status is looked at, so a tool that fails with a known code gets its
    // specific message instead of the generic one.
    if (auto code = answer->find("error"); code != answer->end()) throw Failure(errorMessage(code->second, item.name));
    auto server = answer->find("id");
    auto state = answer->find("status");
    std::optional<GatewayLoginStatus> status =
        state != answer->end() ? gatewayLoginStatus(state->second) : std::nullopt;
    // The answer counts only if the tool succeeded, names this same item and gives a known status.
    // A login must also have opened its authorization page, so a bare connected answer without
    // that step is refused.
    if (!result.succeeded() || server == answer->end() || server->second != item.name || !status ||
        (kind == ToolRun::login && !opened))
        throw Failure(generic);
    return *status;
}

}  // namespace quillbay
