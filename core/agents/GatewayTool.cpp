/*
 * Decides whether a path may serve as the gateway tool, hashes the file it leads to, and picks a
 * path to suggest. digest checks the text of the path first, then its place relative to the
 * library, then the file itself, and throws at the first check that fails. Suggested paths are not
 * checked here; that happens when digest is called on them.
 */
#include "core/agents/GatewayTool.h"

#include "core/support/Failure.h"
#include "core/support/Text.h"

#include <unistd.h>

namespace quillbay {

namespace {

const char* const outsideLibrary = "Escolha o executável quillbay instalado fora da biblioteca local.";

[[noreturn]] void refuse() { throw Failure(outsideLibrary, FailureKind::invalidInput); }

std::vector<std::string_view> componentsOf(std::string_view path) {
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        // Empty pieces are dropped, so /opt//quillbay gives opt and quillbay.
        if (end > start) result.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

bool holdsLineBreakOrNul(std::string_view path) {
    for (char32_t c : text::codePoints(text::replacingInvalidUtf8(path)))
        if (c == 0 || text::isLineBreak(c)) return true;
    return false;
}

// Case-insensitive form for the inside-the-library comparisons; a folder gets a final "/".
std::string folded(const fs::path& path, bool folder) {
    std::string text = text::lowercased(text::replacingInvalidUtf8(path.string()));
    // The final slash makes prefix tests stop at a folder boundary: /data/lib/ is no prefix of
    // /data/lib2/quillbay, while /data/lib would be.
    if (folder && !text.ends_with('/')) text += '/';
    return text;
}

// Links resolved as far as the path exists; the rest kept as written. A path that cannot be
// resolved (a link loop, a folder that cannot be searched) cannot be placed, so it is refused.
fs::path resolved(const fs::path& path) {
    std::error_code error;
    fs::path result = fs::weakly_canonical(path, error);
    if (error) refuse();
    return result;
}

// "." and repeated slashes removed without touching links.
fs::path standardised(const fs::path& path) { return fs::absolute(path).lexically_normal(); }

}  // namespace

std::string GatewayTool::digest(std::string_view path) const {
    if (!path.starts_with('/')) refuse();
    std::vector<std::string_view> components = componentsOf(path);
    // With .. the two views could disagree: lexical cleaning just drops the folder before it,
    // while the file system follows that folder if it is a link.
    for (std::string_view component : components)
        if (component == "..") refuse();
    if (holdsLineBreakOrNul(path)) refuse();

    fs::path tool{std::string(path)};
    const fs::path root = library_.root();
    std::string libraryResolved = folded(resolved(root), true);
    std::string libraryStandardised = folded(standardised(root), true);
    std::string parentResolved = folded(resolved(standardised(tool).parent_path()), true);
    std::string toolStandardised = folded(standardised(tool), false);
    fs::path target = resolved(tool);
    std::string toolResolved = folded(target, false);

    // Tests the name as written, so a link called quillbay may lead to a file with another name.
    if (components.empty() || components.back() != "quillbay") refuse();
    // Three views, each catching a different case: a path written inside the library, a parent
    // folder that reaches it through a link, and a tool that is itself a link into it. One hit is
    // enough to refuse.
    if (toolStandardised.starts_with(libraryStandardised) || parentResolved.starts_with(libraryResolved) ||
        toolResolved.starts_with(libraryResolved))
        refuse();
    // Folders can pass this test too, so the type is checked next.
    if (::access(tool.c_str(), X_OK) != 0) refuse();

    std::optional<FileType> type = fileType(target);
    if (!type) refuse();
    if (*type != FileType::regular) throw Failure("Arquivo inválido ou link em " + target.string());
    // Hashes the resolved target, the same path whose place and type were checked.
    return fileDigest(target);
}

std::string GatewayTool::suggestedPath(const std::optional<std::string>& remembered) const {
    // Returned before the search is built, and even when empty: a remembered empty string does not
    // fall back to the shipped tool.
    if (remembered) return *remembered;
    return suggestedPath(std::nullopt, GatewaySearch::standard(library_.user(), library_.host()));
}

std::string GatewayTool::suggestedPath(const std::optional<std::string>& remembered, const GatewaySearch& search) {
    if (remembered) return *remembered;
    if (search.shipped) return search.shipped->path;
    if (std::optional<fs::path> installed = search.installed()) return installed->string();
    return "";
}

}  // namespace quillbay
