#pragma once

#include "screens/item/SummaryConfiguration.h"
#include "store/Item.h"

#include <string>
#include <vector>

// The item page's rules, without widgets: everything it shows is worked out again from the item,
// the library's items and the kind flag each time it is drawn.
namespace document {

// The item's file relative to its kind folder: "<name>.md", "<name>/SKILL.md" or "<name>.json".
std::string fileName(const quillbay::Item& item);

// The setting that makes every item of a kind show its raw file.
const char* sourceKey(quillbay::Kind kind);

// The two faces of the mode switch, reading form first.
struct ModeLabel {
  const char* text;
  const char* symbol;
};
std::pair<ModeLabel, ModeLabel> modeLabels(quillbay::Kind kind);

// What the content section shows. A skill header or a server file that does not decode falls back
// to the raw file silently; the switch still reads the reading form.
struct Content {
  enum class Form { memoryText, skill, serverSummary, raw };
  Form form = Form::raw;
  std::string text;         // memory body, or the raw file
  std::string description;  // skill
  std::string markdown;     // skill
  SummaryConfiguration configuration;
};
Content content(const quillbay::Item& item, bool showSource);

// The modification date as the page shows it: day, abbreviated month, year, hour and minute.
std::string modifiedText(quillbay::Clock::time_point modified, const char* locale = "pt_BR");

}  // namespace document
