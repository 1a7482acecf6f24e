/*
 * Converts between the manifest JSON and a struct of optional fields. Loading is lenient field by
 * field: a value of the wrong shape is dropped while the others still load, and a top level that
 * is not an object clears the object flag and records nothing. read goes from the file through
 * parse to the constructor; encoded goes the other way and leaves the writing to its caller. The
 * two server values stay raw JSON and have their shape checked only when recordedServers or
 * sharedServers is asked for them.
 */
#include "core/agents/ConnectionManifest.h"

#include <system_error>

namespace quillbay {

namespace {

std::optional<std::string> text(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// Unlike text, this keeps a value of whatever shape, so a later comparison sees exactly what the
// file held.
std::optional<json> raw(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end()) return std::nullopt;
    return *found;
}

// A list of texts; anything else counts as empty.
std::vector<std::string> texts(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_array()) return {};
    std::vector<std::string> names;
    for (const json& name : *found) {
        // One wrong entry voids the whole list: ["a", 1] gives an empty list, not ["a"].
        if (!name.is_string()) return {};
        names.push_back(name.get<std::string>());
    }
    return names;
}

bool objectOfObjects(const json& value) {
    if (!value.is_object()) return false;
    for (const auto& [name, entry] : value.items())
        if (!entry.is_object()) return false;
    return true;
}

}  // namespace

ConnectionManifest::ConnectionManifest(const json& value) {
    object = value.is_object();
    if (!object) return;
    instructions = text(value, "instructions");
    guide = text(value, "guide");
    toml = text(value, "toml");
    servers = raw(value, "servers");
    gatewayServers = raw(value, "gatewayServers");
    gatewayCLIDigest = text(value, "gatewayCLIDigest");
    preserved = texts(value, "preserved");
    // Presence is tested first, so a missing key stays unset while an empty or malformed list
    // becomes a list that is set but empty.
    if (value.contains("managed")) managed = texts(value, "managed");
    if (auto recorded = value.find("skills"); recorded != value.end() && recorded->is_object()) {
        for (const auto& [name, version] : recorded->items()) {
            if (!version.is_string()) {
                // Entries already taken go too: {"a": "1", "b": 2} leaves no skill at all, not
                // just a.
                skills.clear();
                break;
            }
            skills.emplace(name, version.get<std::string>());
        }
    }
    for (std::string& name : texts(value, "adopted")) adopted.insert(std::move(name));
}

ConnectionManifest ConnectionManifest::parse(std::string_view bytes, JsonTop top) {
    return ConnectionManifest(parseJson(bytes, top));
}

std::optional<ConnectionManifest> ConnectionManifest::read(const LibraryHome& library, Agent agent) {
    std::optional<std::string> data = readFile(path(library, agent));
    if (!data) return std::nullopt;
    return parse(*data, JsonTop::container);
}

fs::path ConnectionManifest::path(const LibraryHome& library, Agent agent) {
    return library.home() / (std::string(id(agent)) + ".json");
}

bool ConnectionManifest::connected(const LibraryHome& library, Agent agent) {
    // A plain existence test: a final link is followed, so a dangling one counts as absent.
    std::error_code error;
    return fs::exists(path(library, agent), error);
}

json ConnectionManifest::recordedServers() const {
    if (!servers || !objectOfObjects(*servers)) return json::object();
    return *servers;
}

std::optional<json> ConnectionManifest::sharedServers() const {
    // An empty object gives none here although gatewayServers itself is set; code that asks for
    // the earlier mode must test the field, not this result.
    if (!gatewayServers || gatewayServers->empty() || !objectOfObjects(*gatewayServers)) return std::nullopt;
    return *gatewayServers;
}

json ConnectionManifest::encoded() const {
    json value = json::object();
    if (instructions) value["instructions"] = *instructions;
    if (guide) value["guide"] = *guide;
    if (toml) value["toml"] = *toml;
    if (servers) value["servers"] = *servers;
    if (gatewayServers) value["gatewayServers"] = *gatewayServers;
    if (gatewayCLIDigest) value["gatewayCLIDigest"] = *gatewayCLIDigest;
    if (!preserved.empty()) value["preserved"] = preserved;
    if (managed) value["managed"] = *managed;
    value["skills"] = skills;
    value["adopted"] = adopted;
    return value;
}

}  // namespace quillbay
