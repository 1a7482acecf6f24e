#include "screens/item/DocumentState.h"

#include "store/SkillDocument.h"
#include "support/Format.h"

#include <chrono>
#include <memory>

namespace document {

using quillbay::Item;
using quillbay::Kind;

std::string fileName(const Item& item) {
  switch (item.kind) {
    case Kind::memories: return item.name + ".md";
    case Kind::skills: return item.name + "/SKILL.md";
    case Kind::mcps: return item.name + ".json";
  }
  return item.name;
}

const char* sourceKey(Kind kind) {
  switch (kind) {
    case Kind::memories: return "showMemorySource";
    case Kind::skills: return "showSkillSource";
    case Kind::mcps: return "showServerSource";
  }
  return "";
}

std::pair<ModeLabel, ModeLabel> modeLabels(Kind kind) {
  if (kind == Kind::mcps) return {{"Resumo", "list.bullet"}, {"JSON", "curlybraces"}};
  return {{"Leitura", "book"}, {"Markdown", "chevron.left.forwardslash.chevron.right"}};
}

Content content(const Item& item, bool showSource) {
  Content shown;
  if (!showSource) {
    switch (item.kind) {
      case Kind::memories:
        shown.form = Content::Form::memoryText;
        shown.text = item.body;
        return shown;
      case Kind::skills:
        try {
          quillbay::SkillDocument document(item.body);
          shown.form = Content::Form::skill;
          shown.description = document.description();
          shown.markdown = document.markdown();
          return shown;
        } catch (const std::exception&) {
        }
        break;
      case Kind::mcps:
        if (auto configuration = SummaryConfiguration::decode(item.body)) {
          shown.form = Content::Form::serverSummary;
          shown.configuration = *configuration;
          return shown;
        }
        break;
    }
  }
  shown.form = Content::Form::raw;
  shown.text = item.source();
  return shown;
}

std::string modifiedText(quillbay::Clock::time_point modified, const char* locale) {
  return quillbay::format::date(modified, "yMMMdjm", locale);
}

}  // namespace document
