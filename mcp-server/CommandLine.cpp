/*
 * Takes the agent pair and then the home pair off the front of the arguments; whatever is left
 * over makes the whole parse fail.
 */
#include "mcp-server/CommandLine.h"

namespace quillbay {

std::optional<CommandLine> CommandLine::parse(std::span<const std::string_view> arguments) {
    CommandLine line;
    if (arguments.size() >= 2 && arguments[0] == "--agent") {
        line.agent = agentFromRawValue(arguments[1]);
        // An unknown agent name leaves both arguments in place, so the parse ends in nullopt.
        if (line.agent) arguments = arguments.subspan(2);
    }
    if (arguments.empty()) return line;
    if (arguments.size() == 2 && arguments[0] == "--home" && arguments[1].starts_with('/')) {
        line.home = std::filesystem::path(arguments[1]);
        return line;
    }
    return std::nullopt;
}

}  // namespace quillbay
