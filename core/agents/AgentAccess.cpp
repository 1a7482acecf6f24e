/*
 * Checks a policy's values by throwing at the first bad one, so a policy that passes can be stored
 * and read back.
 */
#include "core/agents/AgentAccess.h"

#include "core/store/Kind.h"
#include "core/support/Failure.h"
#include "core/support/Text.h"

namespace quillbay {

namespace {

const char* const toolsAndCache = "Confira os nomes das ferramentas e a duração do cache.";

}  // namespace

bool AgentAccess::validTool(std::string_view name) {
    static const text::Regex pattern("^[A-Za-z0-9_.-]{1,128}$");
    return pattern.matches(name);
}

void AgentAccess::validate() const {
    // Memories carry no reserved names, so the own server "quillbay" may be a key here.
    for (const auto& [server, tools] : denied) validateName(server, Kind::memories);
    for (const auto& skill : disabledSkills) validateName(skill, Kind::memories);
    for (const auto& server : disabledServers) validateName(server, Kind::mcps);
    // Only these three durations pass; 120 is refused, as is a negative number.
    if (cacheSeconds != 0 && cacheSeconds != 60 && cacheSeconds != 300)
        throw Failure(toolsAndCache, FailureKind::invalidInput);
    // Runs last, so a bad server or skill name is reported before a bad tool name.
    for (const auto& [server, tools] : denied)
        for (const auto& tool : tools)
            if (!validTool(tool)) throw Failure(toolsAndCache, FailureKind::invalidInput);
}

}  // namespace quillbay
