#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quillbay {

enum class Kind { memories, skills, mcps };

inline constexpr std::array<Kind, 3> allKinds{Kind::memories, Kind::skills, Kind::mcps};

std::string_view id(Kind kind);      // raw value and folder name: "memories", "skills", "mcps"
std::string_view title(Kind kind);   // "Memórias", "Skills", "Servidores MCP"
std::string_view suffix(Kind kind);  // ".md", "", ".json"
std::optional<Kind> kindFromRawValue(std::string_view raw);

// Throws Failure when `name` may not name an item of `kind`.
void validateName(std::string_view name, Kind kind);

}  // namespace quillbay
