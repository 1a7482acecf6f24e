#pragma once

#include "Tools.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillbay {

// JSON-RPC 2.0 over lines: one request line in, at most one reply line out.
class Server {
public:
    explicit Server(Tools tools);

    // The reply to one input line (its line break removed) as compact JSON followed by a
    // line feed; none for a notification or a reply that cannot be serialised. Never throws.
    std::optional<std::string> handle(std::string_view line);

private:
    json result(std::string_view method, const json& params);
    json callTool(const json& params);

    Tools tools_;
};

} // namespace quillbay
