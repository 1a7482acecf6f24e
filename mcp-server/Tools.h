#pragma once

#include "core/agents/Agent.h"
#include "core/library/Library.h"
#include "core/store/ContextIndex.h"
#include "core/store/ItemCache.h"
#include "core/support/Json.h"

#include <memory>
#include <optional>
#include <string_view>

namespace quillbay {

// The MCP tools over one library: searching, reading and saving memories, and searching
// the skills an agent may use. The memories read and the two search indexes are the only state kept between calls.
class Tools {
public:
    Tools(Library library, std::optional<Agent> agent);

    // The tool descriptions "tools/list" returns, built once.
    const json& descriptions() const { return descriptions_; }

    // The tool's result object; a failure is thrown with its sentence.
    json call(std::string_view name, const json& arguments);

private:
    json searchMemories(const json& arguments);
    json searchSkills(const json& arguments);
    json readMemory(const json& arguments);
    json saveMemory(const json& arguments);

    Library library_;
    std::optional<Agent> agent_;
    std::shared_ptr<ItemCache> memoryItems_ = std::make_shared<ItemCache>();  // only changed files are read again
    ContextIndex memories_;
    ContextIndex skills_;
    json descriptions_;
};

}  // namespace quillbay
