/*
 * Parses the JSON text of one MCP server definition, checks it and returns it in normalised form.
 * serverConfig picks the rules by "type" and moves the object into localCommand or httpEndpoint,
 * which check it, adjust it where needed and give it back. The rules run through require, so a
 * broken one throws the same Failure whatever the cause. serverFileText turns such a result into
 * file text and checks nothing itself.
 */
#include "core/store/ServerConfig.h"

#include "core/support/Failure.h"
#include "core/support/Json.h"
#include "core/support/Text.h"
#include "core/support/Url.h"

#include <algorithm>
#include <initializer_list>

namespace quillbay {

namespace {

const char* const badServer = "Confira o JSON do MCP. Use stdio ou http, sem credenciais, e apenas nomes de variáveis.";

void require(bool condition) {
    if (!condition) throw Failure(badServer, FailureKind::invalidInput);
}

bool isVariableName(const std::string& name) {
    static const text::Regex pattern("^[A-Za-z_][A-Za-z_0-9]*$");
    return pattern.matches(name);
}

// An unknown key refuses the whole definition instead of being dropped, so a member such as
// "headers" cannot be lost or stored unnoticed.
bool hasOnlyKeys(const json& object, std::initializer_list<std::string_view> allowed) {
    for (const auto& [key, value] : object.items())
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) return false;
    return true;
}

// The texts of a list that may be absent (an empty list); none when it is not a list of texts.
std::optional<json> textList(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end()) return json::array();
    if (!found->is_array()) return std::nullopt;
    for (const auto& element : *found)
        if (!element.is_string()) return std::nullopt;
    return *found;
}

bool holdsNul(const std::string& s) { return s.find('\0') != std::string::npos; }

json localCommand(json config) {
    require(hasOnlyKeys(config, {"type", "command", "args", "env"}));

    auto command = config.find("command");
    require(command != config.end() && command->is_string());
    const std::string& written = command->get_ref<const std::string&>();
    // A trailing line break fails although trimming would remove it.
    require(!text::containsLineBreak(written) && !holdsNul(written));
    std::string trimmed = text::trimmed(written);
    require(!trimmed.empty());

    auto args = textList(config, "args");
    require(args.has_value());
    for (const auto& arg : *args) require(!holdsNul(arg.get_ref<const std::string&>()));

    auto env = textList(config, "env");
    require(env.has_value());
    // Only names pass: "API_KEY" is accepted, while "API_KEY=abc" fails because "=" is outside the
    // pattern. An "env" object of names and values has already failed in textList.
    for (const auto& name : *env) require(isVariableName(name.get_ref<const std::string&>()));

    // This assignment replaces the string that written refers to, so written must not be used from
    // here on. Absent lists are now empty ones, which gives the result all four keys.
    config["command"] = trimmed;
    config["args"] = std::move(*args);
    config["env"] = std::move(*env);
    return config;
}

json httpEndpoint(json config) {
    require(hasOnlyKeys(config, {"type", "url", "tokenEnv"}));

    auto url = config.find("url");
    require(url != config.end() && url->is_string());
    auto parts = urlComponents(url->get_ref<const std::string&>());
    require(parts && parts->scheme);
    std::string scheme = *parts->scheme;
    // Only this copy is lowercased for the comparison: "HTTPS" passes as "https", while the url in
    // config keeps its spelling.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    require(scheme == "http" || scheme == "https");
    require(parts->host && !parts->host->empty());
    require(!parts->user && !parts->password && !parts->query && !parts->fragment);

    auto token = config.find("tokenEnv");
    if (token != config.end()) require(token->is_string() && isVariableName(token->get_ref<const std::string&>()));
    return config;
}

}  // namespace

json serverConfig(std::string_view text) {
    json config = parseJson(text, JsonTop::container);
    require(config.is_object());
    auto type = config.find("type");
    require(type != config.end() && type->is_string());
    if (*type == "stdio") return localCommand(std::move(config));
    if (*type == "http") return httpEndpoint(std::move(config));
    throw Failure(badServer, FailureKind::invalidInput);
}

std::string serverFileText(const json& config) { return prettyJson(config) + "\n"; }

}  // namespace quillbay
