#pragma once

#include "mcp-server/Tools.h"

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

    // The longest line read as a request: far above the largest valid one (a memory body of 200,000
    // UTF-16 units, every one written as a \u escape, takes 1.2 MB).
    static constexpr std::size_t lineLimit = 16 << 20;
    // The reply to a longer line, which is dropped as it is read, never kept.
    static constexpr std::string_view tooLarge =
        R"({"error":{"code":-32600,"message":"Request too large"},"id":null,"jsonrpc":"2.0"})"
        "\n";

private:
    json result(std::string_view method, const json& params);
    json callTool(const json& params);

    Tools tools_;
};

}  // namespace quillbay
