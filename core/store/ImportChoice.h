#pragma once

// One candidate of an import: a skill folder or a server definition.
#include "core/store/Kind.h"
#include "core/store/ServerDefinition.h"
#include "core/store/SkillFolder.h"

#include <string>
#include <variant>

namespace quillbay {

class ImportChoice {
public:
    ImportChoice(SkillFolder skill) : payload_(std::move(skill)) {}
    ImportChoice(ServerDefinition server) : payload_(std::move(server)) {}

    const SkillFolder* skill() const { return std::get_if<SkillFolder>(&payload_); }
    const ServerDefinition* server() const { return std::get_if<ServerDefinition>(&payload_); }

    // The skill's header name or the definition's name.
    const std::string& name() const;
    Kind kind() const { return skill() ? Kind::skills : Kind::mcps; }
    // "skills/<name>" or "mcps/<name>", the form of an item's id.
    std::string id() const;
    // The skill's description or the definition's summary.
    const std::string& detail() const;

private:
    std::variant<SkillFolder, ServerDefinition> payload_;
};

}  // namespace quillbay
