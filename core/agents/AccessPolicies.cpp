/*
 * Turns access.json into one AgentAccess per agent and back, strictly in both directions. Reading
 * goes through profiles, which decodes and validates each entry and gives up on the whole file at
 * the first fault; writing goes through profilesData, which applies the same checks before
 * producing text. updatedProfiles joins the two to replace one agent's entry, and save wraps that
 * in a file read and write. access and save both work under the library lock, so what they read
 * cannot change under another lock holder before they finish.
 */
#include "core/agents/AccessPolicies.h"

#include "core/agents/ConnectionManifest.h"

#include "core/support/Failure.h"
#include "core/support/Json.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>

namespace quillbay {

namespace {

const char* const invalidProfiles = "Preferências inválidas. Confira o arquivo access.json.";

// Thrown inside the reader only; every cause ends as the one message.
struct Malformed {};

// Order and duplicates are kept as stored; one element that is not a string refuses the whole
// list.
std::vector<std::string> strings(const json& value) {
    if (!value.is_array()) throw Malformed{};
    std::vector<std::string> result;
    for (const auto& element : value) {
        if (!element.is_string()) throw Malformed{};
        result.push_back(element.get<std::string>());
    }
    return result;
}

std::int64_t integer(const json& value) {
    if (value.is_number_unsigned()) {
        // Non-negative JSON integers are held as unsigned, so they are range-checked before the
        // cast: 9223372036854775808, one above the signed maximum, would otherwise turn negative.
        // Negative integers take the path below, and a fraction such as 60.5 is refused there.
        if (value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) throw Malformed{};
        return std::int64_t(value.get<std::uint64_t>());
    }
    if (!value.is_number_integer()) throw Malformed{};
    return value.get<std::int64_t>();
}

// Exactly the five keys, each with its JSON type.
AgentAccess decodePolicy(const json& value) {
    static const std::set<std::string> keys{"cacheSeconds", "denied", "disabledServers", "disabledSkills", "gateway"};
    // An equal key count plus the presence of every expected key leaves no room for an unknown
    // one: five keys with "gateway" misspelled pass the count but fail the lookup.
    if (!value.is_object() || value.size() != keys.size()) throw Malformed{};
    for (const auto& key : keys)
        if (!value.contains(key)) throw Malformed{};

    AgentAccess access;
    const json& gateway = value.at("gateway");
    if (!gateway.is_boolean()) throw Malformed{};
    access.gateway = gateway.get<bool>();
    access.disabledSkills = strings(value.at("disabledSkills"));
    access.disabledServers = strings(value.at("disabledServers"));
    const json& denied = value.at("denied");
    if (!denied.is_object()) throw Malformed{};
    for (const auto& [server, tools] : denied.items()) access.denied[server] = strings(tools);
    access.cacheSeconds = integer(value.at("cacheSeconds"));
    return access;
}

json encodePolicy(const AgentAccess& access) {
    json denied = json::object();
    for (const auto& [server, tools] : access.denied) denied[server] = tools;
    return json{{"gateway", access.gateway},
                {"disabledSkills", access.disabledSkills},
                {"disabledServers", access.disabledServers},
                {"denied", denied},
                {"cacheSeconds", access.cacheSeconds}};
}

}  // namespace

std::map<std::string, AgentAccess> AccessPolicies::profiles(const std::optional<std::string>& data) {
    // No file means no stored policies, which is valid; text that is present must parse
    // completely.
    if (!data) return {};
    try {
        json document = parseJson(*data);
        if (!document.is_object()) throw Malformed{};
        std::map<std::string, AgentAccess> result;
        for (const auto& [agent, value] : document.items()) {
            if (!agentFromRawValue(agent)) throw Malformed{};
            AgentAccess access = decodePolicy(value);
            access.validate();
            result.emplace(agent, std::move(access));
        }
        return result;
    } catch (const Malformed&) {
        throw Failure(invalidProfiles, FailureKind::invalidInput);
    } catch (const std::exception&) {
        // Malformed JSON, invalid UTF-8, a failed validation: one message for every fault of the file.
        throw Failure(invalidProfiles, FailureKind::invalidInput);
    }
}

std::string AccessPolicies::profilesData(const std::map<std::string, AgentAccess>& profiles) {
    json document = json::object();
    for (const auto& [agent, access] : profiles) {
        // Never write a file the reader would refuse: it would block every agent.
        if (!agentFromRawValue(agent)) throw Failure(invalidProfiles, FailureKind::invalidInput);
        // A failed validation leaves here with its own message, unlike in profiles, where it is
        // replaced by the general one.
        access.validate();
        document[agent] = encodePolicy(access);
    }
    return prettyJson(document);
}

std::string AccessPolicies::updatedProfiles(const std::optional<std::string>& data, Agent agent,
                                            const AgentAccess& settings) {
    // Reading the current text first means a file the reader refuses throws here, before any
    // replacement text exists, so save leaves it untouched.
    auto all = profiles(data);
    all[std::string(id(agent))] = settings;
    return profilesData(all);
}

AccessDraft AccessPolicies::access(Agent agent, bool suggestGateway) const {
    return library_.locked([&](const Locked&) {
        auto all = profiles(readFile(path(library_)));
        // A stored policy starts out equal to its original, and suggestGateway has no effect on
        // it.
        if (auto entry = all.find(std::string(id(agent))); entry != all.end())
            return AccessDraft(agent, entry->second, entry->second);
        AgentAccess settings;
        if (suggestGateway) settings.gateway = !ConnectionManifest::connected(library_, agent);
        // With no entry the original is the default policy, not the suggestion. For an unconnected
        // agent with suggestGateway set, settings.gateway is true while the original's is false,
        // so the draft already differs from what is stored.
        return AccessDraft(agent, settings, AgentAccess());
    });
}

// The caller must hold the lock across the call: another agent's entry saved between this read and
// write would be overwritten with its older value.
void AccessPolicies::save(const Locked& held, Agent agent, const AgentAccess& settings) {
    const fs::path file = path(held.library());
    writeFile(updatedProfiles(readFile(file), agent, settings), file);
}

}  // namespace quillbay
