/*
 * Joins an event's name and optional tool into one text.
 */
#include "core/usage/UsageEvent.h"

namespace quillbay {

std::string UsageEvent::title() const { return tool ? name + " / " + *tool : name; }

}  // namespace quillbay
