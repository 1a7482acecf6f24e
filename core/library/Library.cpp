/*
 * Hands its arguments over to the library home by move.
 */
#include "core/library/Library.h"

namespace quillbay {

Library::Library(std::optional<fs::path> home, fs::path user, Host host)
    : home_(std::move(home), std::move(user), std::move(host)) {}

}  // namespace quillbay
