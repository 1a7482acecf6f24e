#include "agents/CodexServers.h"

#include "support/Failure.h"

#include <toml++/toml.h>

#include <algorithm>

namespace quillbay {

namespace {

using nlohmann::json;

const char* const conflict = "Conflito no config.toml. Verifique nomes duplicados no Codex.";

// Compact JSON is a valid TOML value for texts, numbers, Booleans and lists of them, except
// that TOML forbids a raw DEL in a basic string. The strict writer refuses text that is not UTF-8.
std::string literal(const json& value) {
    std::string out;
    for (char c : value.dump()) {
        if (c == '\x7f') out += "\\u007f";
        else out += c;
    }
    return out;
}

bool isBareKey(const std::string& key) {
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// Library names are always bare keys; any other key is quoted rather than written as a
// dotted or broken key that would name a different table.
std::string key(const std::string& name) { return isBareKey(name) ? name : literal(name); }

std::string table(const std::string& name, const ServerEntry& entry) {
    std::string out = "[mcp_servers." + key(name) + "]";
    for (const auto& [field, value] : entry.get_ref<const json::object_t&>())
        out += "\n" + key(field) + " = " + literal(value);
    return out;
}

json converted(const ::toml::node& node) {
    if (const auto* nested = node.as_table()) {
        json object = json::object();
        for (const auto& [name, value] : *nested) object[std::string(name.str())] = converted(value);
        return object;
    }
    if (const auto* list = node.as_array()) {
        json array = json::array();
        for (const auto& value : *list) array.push_back(converted(value));
        return array;
    }
    if (const auto* text = node.as_string()) return text->get();
    if (const auto* integer = node.as_integer()) return integer->get();
    if (const auto* number = node.as_floating_point()) return number->get();
    if (const auto* boolean = node.as_boolean()) return boolean->get();
    throw Failure(conflict);  // dates and times have no map value
}

} // namespace

std::string toml(const ServerEntries& servers) {
    std::string out;
    for (const auto& [name, entry] : servers) {
        if (!out.empty()) out += "\n\n";
        out += table(name, entry);
    }
    return out;
}

ServerEntries codexServers(std::string_view text) {
    ::toml::table document;
    try {
        document = ::toml::parse(text);
    } catch (const ::toml::parse_error&) {
        throw Failure(conflict);
    }
    ServerEntries servers;
    const ::toml::node* found = document.get("mcp_servers");
    if (!found) return servers;
    const ::toml::table* tables = found->as_table();
    if (!tables) throw Failure(conflict);
    for (const auto& [name, server] : *tables) {
        if (!server.is_table()) throw Failure(conflict);
        servers.emplace(std::string(name.str()), converted(server));
    }
    return servers;
}

} // namespace quillbay
