/*
 * Carries the text of one item between the library and the editor, either started fresh by init()
 * or copied from a stored item by editing().
 */
#pragma once

// Stand-in for store/Draft.h until it reaches this branch; same shape. Delete after merging.
#include "store/Item.h"
#include "store/Kind.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quillbay {

struct Draft {
  Kind kind = Kind::memories;
  // Empty for a draft made by init(), otherwise the edited item's version, which the editor hands
  // back to the library on saving.
  std::optional<std::string> version;
  std::string name;
  std::string title;
  std::string body;

  static Draft init(Kind kind, std::string_view fileName, const std::optional<std::string>& source);
  static Draft editing(const Item& item) { return Draft{item.kind, item.version, item.name, item.title, item.body}; }

  bool operator==(const Draft&) const = default;
};

extern const std::string_view skillTemplate;
extern const std::string_view httpServerTemplate;
extern const std::string_view stdioServerTemplate;
extern const std::array<std::string_view, 2> serverTemplates;

}  // namespace quillbay
