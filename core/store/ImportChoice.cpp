/*
 * Answers for whichever alternative the choice holds: each method asks skill() first and turns to
 * server() when that is null.
 */
#include "core/store/ImportChoice.h"

namespace quillbay {

const std::string& ImportChoice::name() const { return skill() ? skill()->document().name() : server()->name(); }

std::string ImportChoice::id() const { return std::string(quillbay::id(kind())) + "/" + name(); }

const std::string& ImportChoice::detail() const {
    return skill() ? skill()->document().description() : server()->summary();
}

}  // namespace quillbay
