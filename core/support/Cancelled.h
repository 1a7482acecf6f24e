#pragma once

#include <stdexcept>

namespace quillbay {

// The error of an operation stopped because its caller asked it to stop (a stop request on its
// std::stop_token). Not a Failure: it carries no sentence for the user, who asked for it.
class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("cancelled") {}
};

}  // namespace quillbay
