/*
 * Turns a server definition's JSON into five optional values, and those into the labelled rows the
 * page draws. decode reads each member through text or texts, which throw the private WrongType at
 * the first member of another type; its catch turns that, like a parse failure, into no value.
 * SummaryRows::of works from an already decoded configuration and draws the HTTP rows, the command
 * rows or nothing.
 */
#include "app/screens/item/SummaryConfiguration.h"

#include "core/support/Json.h"

namespace quillbay::app {

namespace {

using quillbay::json;

struct WrongType {};

std::optional<std::string> text(const json& object, const char* key) {
  auto member = object.find(key);
  if (member == object.end() || member->is_null()) return std::nullopt;
  if (!member->is_string()) throw WrongType{};
  return member->get<std::string>();
}

// An empty array gives an empty list, not none. One element of another type rejects the whole
// list: ["ok",2] throws at 2, and the "ok" already gathered is dropped.
std::optional<std::vector<std::string>> texts(const json& object, const char* key) {
  auto member = object.find(key);
  if (member == object.end() || member->is_null()) return std::nullopt;
  if (!member->is_array()) throw WrongType{};
  std::vector<std::string> values;
  for (const json& element : *member) {
    if (!element.is_string()) throw WrongType{};
    values.push_back(element.get<std::string>());
  }
  return values;
}

std::string joinedLines(const std::vector<std::string>& values) {
  std::string joined;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += values[i];
  }
  return joined;
}

}  // namespace

std::optional<SummaryConfiguration> SummaryConfiguration::decode(std::string_view source) {
  try {
    json object = quillbay::parseJson(source);
    if (!object.is_object()) return std::nullopt;
    return SummaryConfiguration{text(object, "url"), text(object, "tokenEnv"), text(object, "command"),
                                texts(object, "args"), texts(object, "env")};
  } catch (...) {  // not JSON, not UTF-8, too deep, or a member of the wrong type
    return std::nullopt;
  }
}

SummaryRows SummaryRows::of(const SummaryConfiguration& config) {
  SummaryRows rows;
  // Presence decides, not content: an empty url still selects the HTTP rows and hides a command
  // given beside it, and an empty tokenEnv still keeps manageLogins false.
  if (config.url) {
    rows.fields.push_back({"Endereço HTTP", *config.url});
    if (config.tokenEnv) rows.fields.push_back({"Variável do token", *config.tokenEnv});
    else rows.manageLogins = true;
  } else if (config.command) {
    rows.fields.push_back({"Comando local · stdio", *config.command});
    if (config.args && !config.args->empty()) rows.fields.push_back({"Argumentos", joinedLines(*config.args)});
    if (config.env && !config.env->empty()) rows.fields.push_back({"Variáveis de ambiente", joinedLines(*config.env)});
  }
  return rows;
}

}  // namespace quillbay::app
