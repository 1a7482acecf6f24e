/*
 * Supplies the starting text of a new draft: an empty front matter for a skill, a JSON sample for
 * a server, or the given source.
 */
#include "screens/editor/DraftStandIn.h"

#include "store/ServerDefinition.h"

namespace quillbay {

const std::string_view skillTemplate = "---\nname: \ndescription: \n---\n\n";
const std::string_view httpServerTemplate =
    "{\n  \"type\": \"http\",\n  \"url\": \"https://mcp.example.com/mcp\",\n  \"tokenEnv\": \"MEU_TOKEN\"\n}";
const std::string_view stdioServerTemplate =
    "{\n  \"type\": \"stdio\",\n  \"command\": \"\",\n  \"args\": [],\n  \"env\": []\n}";
// HTTP comes first and stdio second, matching the indexes 0 and 1 that the editor's template menu
// passes.
const std::array<std::string_view, 2> serverTemplates{httpServerTemplate, stdioServerTemplate};

// The name is the slug of the file name, while the title keeps it unchanged. A source is ignored
// for skills; without one, a memory starts empty.
Draft Draft::init(Kind kind, std::string_view fileName, const std::optional<std::string>& source) {
  Draft draft{kind, std::nullopt, ServerDefinition::slug(fileName), std::string(fileName), ""};
  if (kind == Kind::memories) draft.body = source.value_or("");
  if (kind == Kind::skills) draft.body = std::string(skillTemplate);
  if (kind == Kind::mcps) draft.body = source ? *source : std::string(httpServerTemplate);
  return draft;
}

}  // namespace quillbay
