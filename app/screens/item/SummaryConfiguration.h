#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay::app {

// What the server summary reads of a definition. A member that is absent or null is none; one of
// another JSON type fails the whole decoding, and the page then shows the raw file.
struct SummaryConfiguration {
  std::optional<std::string> url;
  std::optional<std::string> tokenEnv;
  std::optional<std::string> command;
  std::optional<std::vector<std::string>> args;
  std::optional<std::vector<std::string>> env;

  // None when `json` is not a JSON object or a member has the wrong type.
  static std::optional<SummaryConfiguration> decode(std::string_view json);

  bool operator==(const SummaryConfiguration&) const = default;
};

// The summary as drawn: labelled fields, top to bottom, and whether "Gerenciar logins" follows
// the address.
struct SummaryRows {
  struct Field {
    std::string label;
    std::string value;
    bool operator==(const Field&) const = default;
  };
  std::vector<Field> fields;
  bool manageLogins = false;

  static SummaryRows of(const SummaryConfiguration& config);
  bool operator==(const SummaryRows&) const = default;
};

}  // namespace quillbay::app
