// QuillbayMCP: the MCP server the agents start. Wires standard input and output to the server.
#include "core/store/HeldLock.h"
#include "core/support/Host.h"
#include "mcp-server/CommandLine.h"
#include "mcp-server/LineLoop.h"
#include "mcp-server/Server.h"

#include <csignal>
#include <exception>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace quillbay;

namespace {

constexpr int usageStatus = 64;

// Nothing but replies may ever reach standard output or standard error.
void silenceStandardError() {
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDERR_FILENO);
        if (null != STDERR_FILENO) ::close(null);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::set_terminate([] { ::_exit(70); });
    std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::optional<CommandLine> line = CommandLine::parse(arguments);
    if (!line) return usageStatus;

    silenceStandardError();
    ::signal(SIGPIPE, SIG_IGN);  // a closed output shows as a failed write and ends the loop
    HeldLock::removeOnTermination();
    try {
        const Host host;  // the home found as the app finds it
        Server server(Tools(Library(line->home, host.userHome(), host), line->agent));
        serveLines(
            STDIN_FILENO, STDOUT_FILENO, [&](std::string_view request) { return server.handle(request); },
            Server::lineLimit, Server::tooLarge);
    } catch (...) {
        return 70;
    }
    return 0;
}
