// The MCP line loop and server on any input, against a library in a private temporary home.
#include "fuzz/FuzzInput.h"
#include "mcp-server/LineLoop.h"
#include "mcp-server/Server.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <unistd.h>

using namespace quillbay;

namespace {

std::filesystem::path home() {
    // Made once per process. The pattern must be a writable array because mkdtemp puts the real
    // name over the X characters.
    static std::filesystem::path made = [] {
        char pattern[] = "/tmp/quillbay-fuzz-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        return std::filesystem::path(pattern);
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Server server(Tools(Library(home() / "library", home()), std::nullopt));
    int input = ::memfd_create("input", MFD_CLOEXEC);
    int output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (input < 0 || output < 0) std::abort();
    for (std::size_t written = 0; written < size;) {
        ssize_t n = ::write(input, data + written, size - written);
        if (n <= 0) std::abort();
        written += static_cast<std::size_t>(n);
    }
    ::lseek(input, 0, SEEK_SET);
    // A small limit, so inputs of a fuzzer's sizes reach the dropping of long lines too.
    serveLines(
        input, output, [](std::string_view line) { return server.handle(line); }, 512, Server::tooLarge);
    ::close(input);
    ::close(output);
    return 0;
}
