/*
 * Builds server definitions from pasted text or from a repository's JSON, and derives a name where
 * none is given. Pasted text is split into arguments, freed of an agent's "mcp add" prefix, and
 * then read as one URL or as a command line. Repository JSON is read by discover as a map of
 * servers or as a registry description. Both paths end in the private constructor, which runs
 * serverConfig, so its rules hold for each definition made here. The checks made before that cover
 * what serverConfig does not look for, such as secrets among the arguments.
 */
#include "core/store/ServerDefinition.h"

#include "core/store/Kind.h"
#include "core/store/ServerConfig.h"
#include "core/support/Failure.h"
#include "core/support/Json.h"
#include "core/support/Text.h"
#include "core/support/Url.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>

namespace quillbay {

namespace {

const char* const notSimple = "Cole uma URL HTTP ou um comando simples, sem credenciais, pipes ou redirecionamentos.";
const char* const notOneUrl = "Use uma única URL HTTP e, se necessário, o nome de uma variável de token.";
const char* const badQuoting = "Confira as aspas e use uma única linha, sem operadores de shell.";

constexpr std::array<std::array<std::string_view, 3>, 2> agentCommands{{
    {"codex", "mcp", "add"},
    {"claude", "mcp", "add"},
}};
constexpr std::array<std::array<std::string_view, 2>, 2> transports{{
    {"--transport", "http"},
    {"--transport", "stdio"},
}};
constexpr std::array<std::string_view, 2> nameSeparators{"--", "--url"};
constexpr std::array<std::string_view, 7> packageRunners{"npx", "uvx", "bunx", "node", "python", "python3", "deno"};
constexpr std::array<std::string_view, 3> ignoredHostLabels{"www", "api", "mcp"};
constexpr std::string_view shellCharacters = "|;&><`$";

using Tokens = std::span<const std::string>;

template <typename List>
bool contains(const List& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

template <std::size_t N>
bool beginsWith(Tokens tokens, const std::array<std::string_view, N>& prefix) {
    return tokens.size() >= N && std::equal(prefix.begin(), prefix.end(), tokens.begin());
}

bool beginsWithHyphen(std::string_view token) { return token.starts_with('-'); }

// Pasted text reaches us as bytes; read it the way a decoded string would hold it.
std::string decoded(std::string_view s) { return text::replacingInvalidUtf8(s); }

// The parts of `s` between `separator`s, empty parts dropped.
std::vector<std::string> nonEmptyParts(std::string_view s, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The "<=" lets start reach the end, where find gives npos and min turns that into s.size();
    // the next start lies past the end and stops the loop. "a//b" gives "a" and "b".
    while (start <= s.size()) {
        std::size_t end = std::min(s.find(separator, start), s.size());
        if (end > start) parts.emplace_back(s.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// A character may hold several code points. single is empty then, so a quote mark joined with a
// combining accent counts as ordinary text in arguments.
struct Character {
    char32_t first;                  // its first code point
    std::optional<char32_t> single;  // the code point when it is one alone
};

Character describe(std::string_view character) {
    std::u32string points = text::codePoints(character);
    // front needs at least one code point, so character must not be empty.
    return {points.front(), points.size() == 1 ? std::optional<char32_t>(points.front()) : std::nullopt};
}

// Variable names separated by commas and white space, in order.
std::vector<std::string> variableNames(std::string_view variables) {
    std::vector<std::string> names;
    std::string current;
    // Names are neither checked nor made unique here; serverConfig tests their form when the
    // definition is built.
    for (char32_t c : text::codePoints(decoded(variables))) {
        if (c == U',' || text::isWhiteSpace(c) || text::isLineBreak(c)) {
            if (!current.empty()) names.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before reuse.
            current.clear();
        } else {
            current += text::utf8(c);
        }
    }
    if (!current.empty()) names.push_back(std::move(current));
    return names;
}

// The last component of a file path, as a path reads it: trailing slashes do not count.
std::string lastPathComponent(std::string_view path) {
    std::size_t end = path.find_last_not_of('/');
    // Nothing but slashes, as in "///", gives "/", while "/usr/bin/" goes on to give "bin".
    if (end == std::string_view::npos) return path.empty() ? "" : "/";
    std::string_view trimmed = path.substr(0, end + 1);
    std::size_t slash = trimmed.rfind('/');
    return std::string(slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1));
}

// The name a package runner's package suggests: "@scope/pkg@1.2" gives "pkg", and a scoped
// package named "mcp" is named after its scope.
std::string packageName(std::string_view package) {
    std::vector<std::string> parts = nonEmptyParts(package, '/');
    if (parts.empty()) return "";
    // "@acme/mcp@2" gives "mcp" here and "acme" by the next line. A lone "@acme" is cut at its
    // first character and gives an empty candidate.
    std::string candidate = parts.back().substr(0, parts.back().find('@'));
    if (candidate == "mcp" && parts.size() == 2 && parts.front().starts_with('@')) return parts.front().substr(1);
    return candidate;
}

// The host label that names a service: "mcp.linear.app" gives "linear", "localhost" itself.
std::string hostName(const std::string& host) {
    std::vector<std::string> labels = nonEmptyParts(host, '.');
    std::erase_if(labels, [](const std::string& label) { return contains(ignoredHostLabels, label); });
    // With fewer than two labels left the whole host is used: "mcp.dev" loses "mcp", so it stays
    // "mcp.dev", which slug turns into "mcp-dev".
    return labels.size() >= 2 ? labels[labels.size() - 2] : host;
}

bool isCredentialOption(const std::string& token) {
    // Matches whole options only: "--API_KEY" and "-token" match once lowercased, "--token-file"
    // does not. An attached value, as in "--token=abc", is caught by the "=" test in the
    // constructor.
    static const text::Regex pattern("^--?(api[-_]?key|token|password|secret|header|authorization|env|bearer-token)$");
    return pattern.matches(text::lowercased(token));
}

// An HTTP authorization header ("Authorization: …", "Proxy-Authorization: …") or a bearer token, in any
// letter case, within an argument or across them: a secret that would be stored and synchronised with the
// server's file.
bool carriesAuthorization(Tokens tokens) {
    static const text::Regex header("(?s).*authorization\\s*:.*");
    static const text::Regex bearer("(?s)(.*\\s)?bearer(\\s.*)?");
    std::string line;
    // Joining with spaces lets a match span arguments: "Bearer" and "abc" become "bearer abc ".
    // The bearer pattern wants white space or an end of the line on both sides, so "forbearer"
    // does not match.
    for (const std::string& token : tokens) line += token + " ";
    std::string lower = text::lowercased(line);
    return header.matches(lower) || bearer.matches(lower);
}

// Arguments are joined by single spaces without quotes, so one argument "a b" reads the same as
// two. The text cannot be split back into the exact arguments.
std::string summaryOf(const json& config) {
    auto url = config.find("url");
    if (url != config.end() && url->is_string()) return url->get<std::string>();
    auto command = config.find("command");
    std::string summary = command != config.end() && command->is_string() ? command->get<std::string>() : "";
    auto args = config.find("args");
    if (args != config.end() && args->is_array())
        for (const auto& arg : *args)
            if (arg.is_string()) summary += " " + arg.get<std::string>();
    return summary;
}

bool isText(const json& object, const char* key, std::string_view value) {
    auto found = object.find(key);
    return found != object.end() && found->is_string() && found->get_ref<const std::string&>() == value;
}

// The pointer leads into object, so it holds only while that object lives unchanged. A member of
// another type reads as absent.
const std::string* textMember(const json& object, const char* key) {
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

// A top-level list of objects; anything else counts as no list at all.
std::vector<json> objectList(const json& root, const char* key) {
    auto found = root.find(key);
    if (found == root.end() || !found->is_array()) return {};
    for (const auto& element : *found)
        if (!element.is_object()) return {};
    return found->get<std::vector<json>>();
}

bool hasAnyKey(const json& object, std::initializer_list<const char*> keys) {
    return std::any_of(keys.begin(), keys.end(), [&](const char* key) { return object.contains(key); });
}

// The stdio configuration that runs a registry package, or none when it needs more than a name.
std::optional<json> packageConfig(const json& package) {
    auto transport = package.find("transport");
    if (transport == package.end() || !transport->is_object() || !isText(*transport, "type", "stdio"))
        return std::nullopt;
    // The mere presence of one of these keys refuses the package, even when its list is empty.
    if (hasAnyKey(package, {"packageArguments", "runtimeArguments", "environmentVariables", "runtimeHint"}))
        return std::nullopt;

    // The name must start with a letter or digit, or with "@" for a scope, so an identifier such
    // as "-g" cannot reach the runner as an option.
    static const text::Regex identifierPattern("^(@[a-zA-Z0-9_.-]+/)?[a-zA-Z0-9][a-zA-Z0-9_.-]*$");
    static const text::Regex versionPattern("^[a-zA-Z0-9_.+-]+$");
    const std::string* identifier = textMember(package, "identifier");
    if (!identifier || !identifierPattern.matches(*identifier)) return std::nullopt;
    const std::string* registry = textMember(package, "registryType");
    if (!registry || (*registry != "npm" && *registry != "pypi")) return std::nullopt;
    const std::string* version = textMember(package, "version");
    if (version && !versionPattern.matches(*version)) return std::nullopt;

    bool npm = *registry == "npm";
    std::string requirement = *identifier;
    if (version) requirement += (npm ? "@" : "==") + *version;
    // "env" is left out, and serverConfig later adds it as an empty list.
    if (npm) return json{{"type", "stdio"}, {"command", "npx"}, {"args", {"-y", requirement}}};
    return json{{"type", "stdio"}, {"command", "uvx"}, {"args", {requirement}}};
}

// Full Unicode case folding, which a case-insensitive comparison uses: "ß" folds to "ss" and
// "ﬁ" to "fi", where lower-casing keeps them as they are.
std::string caseFolded(std::string_view s) {
    // ASCII text comes back as it is, capitals included, which is why slug still lowercases
    // afterwards.
    if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(s);
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    u.foldCase();
    std::string out;
    u.toUTF8String(out);
    return out;
}

// Turns validateName's Failure into a plain answer, so discover can skip a bad name without ending
// its search.
bool validServerName(const std::string& name) {
    try {
        validateName(name, Kind::mcps);
        return true;
    } catch (const Failure&) {
        return false;
    }
}

}  // namespace

std::string ServerDefinition::slug(std::string_view source) {
    std::string folded = text::lowercased(text::folded(caseFolded(source), "pt_BR"));
    std::string out;
    // Every byte of a non-ASCII character is outside a-z 0-9, so a byte scan equals a
    // character scan here.
    for (char c : folded) {
        // A hyphen is added only when out does not already end in one, which makes a whole run
        // into one: "Olá, Mundo!" is folded to "ola, mundo!" and gives "ola-mundo-", whose last
        // hyphen is trimmed below.
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
        else if (out.empty() || out.back() != '-') out += '-';
    }
    // The cut comes before the trimming, so a hyphen that the cut leaves at the end goes too. A
    // leading hyphen counts towards the 64, so such a result has at most 63 characters.
    out.resize(std::min<std::size_t>(out.size(), 64));
    std::size_t begin = out.find_first_not_of('-');
    if (begin == std::string::npos) return "";
    return out.substr(begin, out.find_last_not_of('-') + 1 - begin);
}

std::vector<std::string> ServerDefinition::arguments(std::string_view input) {
    // Trimming comes first, so line breaks around the text are accepted; one inside it fails in
    // the loop.
    std::string line = text::trimmed(decoded(input));
    std::vector<std::string> tokens;
    std::string current;
    // Records that a token has begun even if it holds nothing yet, so a pair of quotes gives an
    // empty argument while extra spaces give none.
    bool started = false;
    bool escaped = false;
    char32_t quote = 0;

    for (std::string_view character : text::characters(line)) {
        Character c = describe(character);
        // Tested before the escape and quote states, so neither a backslash nor quotes let a line
        // break or NUL through.
        if (text::isLineBreak(c.first) || c.first == 0) throw Failure(badQuoting, FailureKind::invalidInput);
        if (escaped) {
            current += character;
            escaped = false;
            continue;
        }
        // Outside single quotes a backslash is dropped and the next character is taken literally,
        // whatever it is: a\|b gives a|b, and the same holds within double quotes. Within single
        // quotes it is ordinary text.
        if (c.single == U'\\' && quote != U'\'') {
            escaped = true;
            started = true;
        } else if (quote != 0) {
            if (c.single == quote) quote = 0;
            else current += character;
        } else if (c.single == U'\'' || c.single == U'"') {
            quote = *c.single;
            started = true;
        } else if (text::isWhiteSpace(c.first)) {
            if (started) tokens.push_back(std::move(current));
            current.clear();
            started = false;
        } else if (c.single && *c.single < 0x80 &&
                   shellCharacters.find(static_cast<char>(*c.single)) != std::string_view::npos) {
            // Reached only outside quotes and with no backslash before, so 'a|b' is an argument
            // while a bare a|b is refused.
            throw Failure(badQuoting, FailureKind::invalidInput);
        } else {
            current += character;
            started = true;
        }
    }
    if (escaped || quote != 0) throw Failure(badQuoting, FailureKind::invalidInput);
    if (started || !current.empty()) tokens.push_back(std::move(current));
    return tokens;
}

// Stripping a prefix only moves the span; the strings stay in all, which must outlive it. A given
// identifier is trimmed and otherwise kept, while derived names pass through slug. The name is not
// validated here and may end up empty.
ServerDefinition::ServerDefinition(std::string_view input, std::string_view identifier, std::string_view variables) {
    std::vector<std::string> all = arguments(input);
    Tokens tokens(all);
    std::string name = text::trimmed(decoded(identifier));

    for (const auto& agent : agentCommands) {
        if (!beginsWith(tokens, agent)) continue;
        tokens = tokens.subspan(agent.size());
        // The option is recognised only directly after the prefix, and its value is not compared
        // with what follows: "://" in the first remaining token decides between URL and command.
        for (const auto& transport : transports) {
            if (!beginsWith(tokens, transport)) continue;
            tokens = tokens.subspan(transport.size());
            break;
        }
        // Requires the name and one more token, which keeps the front call after subspan(1) valid.
        // "codex mcp add docs -- npx -y pkg" leaves "npx -y pkg" and the name "docs", unless an
        // identifier was given.
        if (tokens.size() < 2 || beginsWithHyphen(tokens.front())) throw Failure(notSimple, FailureKind::invalidInput);
        if (name.empty()) name = slug(tokens.front());
        tokens = tokens.subspan(1);
        if (contains(nameSeparators, tokens.front())) tokens = tokens.subspan(1);
        break;
    }

    std::vector<std::string> names = variableNames(variables);
    // Needed after the prefix handling too, since dropping a separator can leave nothing: "codex
    // mcp add docs --" fails here.
    if (tokens.empty() || beginsWithHyphen(tokens.front())) throw Failure(notSimple, FailureKind::invalidInput);

    if (tokens.front().find("://") != std::string::npos) {
        if (tokens.size() != 1 || names.size() > 1) throw Failure(notOneUrl, FailureKind::invalidInput);
        const std::string& url = tokens.front();
        std::optional<UrlComponents> parts = urlComponents(url);
        // Only the host is checked, as the name may come from it. Scheme, user, password, query
        // and fragment are left to serverConfig.
        if (!parts || !parts->host || parts->host->empty()) throw Failure(notOneUrl, FailureKind::invalidInput);
        if (name.empty()) name = slug(hostName(*parts->host));
        nlohmann::json config{{"type", "http"}, {"url", url}};
        if (!names.empty()) config["tokenEnv"] = names.front();
        *this = ServerDefinition(std::move(name), config);
        return;
    }

    // The command itself is tested as well, so a leading "KEY=value" assignment is refused.
    for (const std::string& token : tokens)
        if (token.find('=') != std::string::npos || isCredentialOption(token))
            throw Failure(notSimple, FailureKind::invalidInput);
    if (carriesAuthorization(tokens)) throw Failure(notSimple, FailureKind::invalidInput);

    const std::string& command = tokens.front();
    std::string candidate = lastPathComponent(command);
    if (contains(packageRunners, candidate)) {
        auto package = std::find_if(tokens.begin() + 1, tokens.end(),
                                    [](const std::string& token) { return !beginsWithHyphen(token); });
        if (package == tokens.end()) throw Failure(notSimple, FailureKind::invalidInput);
        candidate = packageName(*package);
    }
    if (name.empty()) name = slug(candidate);

    nlohmann::json config{{"type", "stdio"},
                          {"command", command},
                          {"args", std::vector<std::string>(tokens.begin() + 1, tokens.end())},
                          {"env", names}};
    *this = ServerDefinition(std::move(name), config);
}

// Writing config out and parsing it again puts every source through the same checks. json_ and
// summary_ both come from the normalised form, so they agree with each other.
ServerDefinition::ServerDefinition(std::string name, const nlohmann::json& config) : name_(std::move(name)) {
    nlohmann::json normalised = serverConfig(compactJson(config));
    json_ = serverFileText(normalised);
    summary_ = summaryOf(normalised);
}

std::vector<ServerDefinition> ServerDefinition::discover(std::string_view bytes) {
    nlohmann::json root;
    try {
        root = parseJson(bytes);
    } catch (const JsonSyntaxError&) {
        return {};
    }
    if (!root.is_object()) return {};

    auto map = root.find("mcpServers");
    // "servers" is looked up only when "mcpServers" is absent. If "mcpServers" is there but is no
    // object, the registry reading is tried next.
    if (map == root.end()) map = root.find("servers");
    if (map != root.end() && map->is_object()) {
        std::vector<ServerDefinition> found;
        for (const auto& [key, value] : map->items()) {
            if (!value.is_object()) continue;
            nlohmann::json config = value;
            // A type that is present stays as it is; one other than "stdio" or "http" makes
            // serverConfig refuse the entry.
            if (!config.contains("type")) config["type"] = config.contains("url") ? "http" : "stdio";
            // Different keys can give one name: "My Server" and "my-server" both become
            // "my-server", and both entries are kept if valid.
            std::string name = slug(key);
            if (!validServerName(name)) continue;
            // Each entry has its own try, so a refused one does not cost the others.
            try {
                found.push_back(ServerDefinition(std::move(name), config));
            } catch (const Failure&) {
            } catch (const JsonSyntaxError&) {
            }
        }
        return found;
    }

    // A registry server description: one remote, else one package.
    const std::string* registryName = textMember(root, "name");
    if (!registryName) return {};
    std::vector<std::string> parts = nonEmptyParts(*registryName, '/');
    if (parts.empty()) return {};
    std::string name = slug(parts.back());
    if (!validServerName(name)) return {};

    for (const nlohmann::json& remote : objectList(root, "remotes")) {
        const std::string* url = textMember(remote, "url");
        // A remote is passed over when it asks for headers or has a "{" in its URL, because the
        // definition built here would carry only the plain address.
        if (!isText(remote, "type", "streamable-http") || remote.contains("headers") || !url ||
            !url->starts_with("https://") || url->find('{') != std::string::npos)
            continue;
        try {
            // This constructor splits the URL like pasted text, so one with a space or a bare "&"
            // fails and the next remote is tried.
            return {ServerDefinition(*url, name, "")};
        } catch (const Failure&) {
        } catch (const JsonSyntaxError&) {
        }
    }
    for (const nlohmann::json& package : objectList(root, "packages")) {
        std::optional<nlohmann::json> config = packageConfig(package);
        if (!config) continue;
        try {
            return {ServerDefinition(name, *config)};
        } catch (const Failure&) {
        } catch (const JsonSyntaxError&) {
        }
    }
    return {};
}

}  // namespace quillbay
