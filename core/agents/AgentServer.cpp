/*
 * Translates one library server definition into the JSON each agent stores, and decides whether an
 * entry the agent already has describes the same server. The comparison builds the expected entry
 * with makeServer, evens out the accepted differences on both sides, and leaves the verdict to
 * plain JSON equality. A field added to makeServer therefore becomes part of the comparison too.
 */
#include "core/agents/AgentServer.h"

#include <set>
#include <string>

namespace quillbay {

namespace {

using nlohmann::json;

// A missing key or a value of another type is a mismatch, not an error; get_ref would throw on a
// non-string.
bool isText(const json& object, const char* key, std::string_view value) {
    auto found = object.find(key);
    return found != object.end() && found->is_string() && found->get_ref<const std::string&>() == value;
}

bool isTextList(const json& value) {
    if (!value.is_array()) return false;
    for (const auto& element : value)
        if (!element.is_string()) return false;
    return true;
}

// The definition's "env" names; anything but a list of texts counts as none.
json envNames(const json& definition) {
    auto env = definition.find("env");
    return env != definition.end() && isTextList(*env) ? *env : json::array();
}

// An absent key stays absent in the entry instead of becoming null, which would upset the equality
// test.
void copy(json& entry, const json& definition, const char* key) {
    auto found = definition.find(key);
    if (found != definition.end()) entry[key] = *found;
}

// Removes `key` from `entry` and returns it, or `missing` when it was not there.
json taken(json& entry, const char* key, json missing) {
    auto found = entry.find(key);
    if (found == entry.end()) return missing;
    // The value is moved out first, since erasing destroys it.
    json value = std::move(*found);
    entry.erase(found);
    return value;
}

}  // namespace

ServerEntry makeServer(const json& definition, Agent agent) {
    json entry = json::object();
    if (isText(definition, "type", "http")) {
        copy(entry, definition, "url");
        if (agent == Agent::claude) entry["type"] = "http";
        auto token = definition.find("tokenEnv");
        if (token != definition.end() && token->is_string()) {
            const auto& name = token->get_ref<const std::string&>();
            // Only the variable's name is written: tokenEnv "KEY" becomes "KEY" for Codex and
            // "Bearer ${KEY}" for Claude Code.
            if (agent == Agent::codex) entry["bearer_token_env_var"] = name;
            else entry["headers"] = {{"Authorization", "Bearer ${" + name + "}"}};
        }
        return entry;
    }
    // Every definition whose type is not "http" is built as a command.
    copy(entry, definition, "command");
    copy(entry, definition, "args");
    json names = envNames(definition);
    if (agent == Agent::codex) {
        entry["env_vars"] = std::move(names);
    } else {
        // Claude Code passes each variable's value on from its own environment.
        json env = json::object();
        for (const auto& name : names) env[name.get<std::string>()] = "${" + name.get<std::string>() + "}";
        entry["type"] = "stdio";
        entry["env"] = std::move(env);
    }
    return entry;
}

bool equivalent(const ServerEntry& existingEntry, const json& definition, Agent agent) {
    if (!existingEntry.is_object()) return false;
    // Worked on as a copy, because fields are added and removed before the comparison.
    json existing = existingEntry;
    json built = makeServer(definition, agent);

    // Claude Code treats a missing type as the default.
    if (agent == Agent::claude && !existing.contains("type")) existing["type"] = built.at("type");

    if (isText(definition, "type", "stdio")) {
        if (!existing.contains("args")) existing["args"] = json::array();
        // Only which variables are supplied counts, not how.
        std::set<std::string> supplied;
        json env = taken(existing, "env", json::object());
        if (!env.is_object()) return false;
        for (const auto& [name, value] : env.items()) supplied.insert(name);
        if (agent == Agent::codex) {
            // For Codex both sources count together: env {"A":"1"} plus env_vars ["B"] matches a
            // definition listing A and B, in either order.
            json vars = taken(existing, "env_vars", json::array());
            if (!isTextList(vars)) return false;
            for (const auto& name : vars) supplied.insert(name.get<std::string>());
        }
        std::set<std::string> listed;
        for (const auto& name : envNames(definition)) listed.insert(name.get<std::string>());
        if (supplied != listed) return false;
        // The names already matched, so this field leaves the built side as it left the existing
        // one.
        built.erase(agent == Agent::claude ? "env" : "env_vars");
    } else if (agent == Agent::claude) {
        // An empty headers object means the same as none.
        auto headers = existing.find("headers");
        if (headers != existing.end() && headers->is_object() && headers->empty()) existing.erase(headers);
    }
    // Any other extra, missing or different field makes the servers differ.
    return existing == built;
}

}  // namespace quillbay
