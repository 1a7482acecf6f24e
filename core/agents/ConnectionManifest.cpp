#include "store/Library.h"

#include <system_error>

namespace quillbay {

fs::path Library::manifestPath(Agent agent) const { return home() / (std::string(id(agent)) + ".json"); }

bool Library::connected(Agent agent) const {
    // A plain existence test: a final link is followed, so a dangling one counts as absent.
    std::error_code error;
    return fs::exists(manifestPath(agent), error);
}

} // namespace quillbay
