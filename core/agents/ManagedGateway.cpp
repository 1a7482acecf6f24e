/*
 * Locates the gateway tool shipped with the application, reads its version files, and runs its
 * runtime preparation. A description exists only when the executable and both text files are
 * usable; otherwise the result is empty rather than an error. Preparation reports through exit
 * codes, which become user-facing failures. The search type pairs the shipped tool with fallback
 * folders.
 */
#include "core/agents/ManagedGateway.h"

#include "core/store/Files.h"
#include "core/support/Cancelled.h"
#include "core/support/Descriptor.h"
#include "core/support/Failure.h"
#include "core/support/Process.h"
#include "core/support/Text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbay {

namespace {

// The whole file, links followed, when it is a readable regular file holding UTF-8.
std::optional<std::string> readUtf8(const fs::path& path) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.open()) return std::nullopt;
    std::string bytes;
    struct stat info {};
    // The type is checked on the open descriptor, so the file examined is the very one read. A
    // directory can be opened read-only too, and is turned away here.
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || !readAll(file.fd, bytes)) return std::nullopt;
    if (!text::isValidUtf8(bytes)) return std::nullopt;
    return bytes;
}

// For two line feeds followed by "abc", the empty lines at 0 and 1 are skipped and "abc" is
// returned. A line holding only spaces counts as non-empty.
std::optional<std::string> firstNonEmptyLine(const std::string& text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) return text.substr(start, end - start);
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ManagedGateway> ManagedGateway::described(const fs::path& resources) {
    // Normalised: a ".." left in the tool's path (e.g. "bin/../share") would make gatewayDigest refuse it.
    fs::path folder = fs::absolute(resources).lexically_normal() / "Gateway";
    fs::path tool = folder / "quillbay";
    if (!executableFile(tool)) return std::nullopt;
    std::optional<std::string> version = readUtf8(folder / "version.txt");
    if (!version) return std::nullopt;
    std::optional<std::string> node = readUtf8(folder / "node.txt");
    if (!node) return std::nullopt;
    std::optional<std::string> nodeVersion = firstNonEmptyLine(*node);
    // A node.txt with nothing but empty lines makes the whole tool count as absent.
    if (!nodeVersion) return std::nullopt;
    return ManagedGateway{tool.string(), text::trimmed(*version), *nodeVersion};
}

std::optional<ManagedGateway> ManagedGateway::bundled(const Host& host) {
    if (!host.resources) return std::nullopt;
    return described(*host.resources);
}

void ManagedGateway::prepare(std::stop_token stop, const Host& host) const {
    Process preparation;
    preparation.program = path;
    preparation.arguments = {"--prepare-runtime"};
    preparation.environment = host.environment();
    // Both streams are dropped, so the exit status is all that tells one failure from another.
    preparation.standardOutput = Sink::discard;
    preparation.standardError = Sink::discard;
    preparation.stop = std::move(stop);
    // No time limit: a first preparation downloads and installs Node.js.
    ProcessResult result = host.run(preparation);
    // Tested before the exit status, so a run the user stopped is not reported as a failed
    // installation.
    if (result.cancelled) throw Cancelled();
    // A run that ended without an exit status becomes -1 and gets the general message.
    switch (result.exitStatus.value_or(-1)) {
    case 0: return;
    case 70: throw Failure("A CLI do app foi alterada. Reinstale o Quillbay.");
    case 73:
        throw Failure(
            "Não foi possível baixar o Node.js de nodejs.org. Confira a conexão e tente novamente em Agentes.");
    case 74: throw Failure("O Node.js não corresponde à versão verificada pelo app. A instalação foi interrompida.");
    default:
        throw Failure(
            "Não foi possível instalar o Node.js do Quillbay. Confira o espaço e as permissões em ~/.local/share.");
    }
}

std::string gatewaySettingKey(Agent agent) { return "gatewayCLI." + std::string(id(agent)); }

GatewaySearch GatewaySearch::standard(const fs::path& user, const Host& host) {
    return GatewaySearch{ManagedGateway::bundled(host), standardFolders(user)};
}

std::vector<fs::path> GatewaySearch::standardFolders(const fs::path& user) {
    return {user / ".local/bin", "/home/linuxbrew/.linuxbrew/bin", "/usr/local/bin"};
}

// Folder order decides between several tools. The shipped tool is not considered here, so a caller
// that prefers it must look at it first.
std::optional<fs::path> GatewaySearch::installed() const {
    for (const fs::path& folder : folders)
        if (executableFile(folder / "quillbay")) return folder / "quillbay";
    return std::nullopt;
}

}  // namespace quillbay
