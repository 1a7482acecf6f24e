#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay {

// One agent's access policy, as stored in access.json.
struct AgentAccess {
    bool gateway = false;                                    // reach the library through the gateway tool
    std::vector<std::string> disabledSkills;                 // library skills not installed for the agent
    std::vector<std::string> disabledServers;                // library servers not provided to the agent
    std::map<std::string, std::vector<std::string>> denied;  // server -> tools the gateway blocks
    std::int64_t cacheSeconds = 0;                           // 0, 60 or 300

    // 1 to 128 ASCII letters, digits, "_", "." or "-".
    static bool validTool(std::string_view name);
    // Throws Failure: the name rule's message for a bad name, else the tools-and-cache message.
    void validate() const;

    // Lists compare in order: the same names in another order differ.
    bool operator==(const AgentAccess&) const = default;
};

}  // namespace quillbay
