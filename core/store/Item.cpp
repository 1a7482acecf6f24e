/*
 * Derives an item's id and file text; a memory titled "Plan" starts with "# Plan" and a blank
 * line.
 */
#include "core/store/Item.h"

namespace quillbay {

std::string Item::id() const { return std::string(quillbay::id(kind)) + "/" + name; }

std::string Item::source() const {
    if (kind == Kind::memories) return "# " + title + "\n\n" + body + "\n";
    return body;
}

}  // namespace quillbay
