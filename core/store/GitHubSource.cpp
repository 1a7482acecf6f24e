/*
 * Turns typed text into one repository reference and a set of skill names. The constructor splits
 * the text into words, steps over an optional command prefix, takes the next word as the
 * repository and reads the rest as options. A word that fits none of these ends in the usage
 * Failure, so a constructed object has a checked repository.
 */
#include "core/store/GitHubSource.h"

#include "core/store/Kind.h"
#include "core/support/Failure.h"
#include "core/support/Text.h"

#include <vector>

namespace quillbay {

namespace {

const char* const usage = "Use autor/repositório, um link do GitHub ou npx skills add autor/repositório.";
const std::string_view linkPrefix = "https://github.com/";

[[noreturn]] void refuse() { throw Failure(usage, FailureKind::invalidInput); }

// Split at every white-space character (line breaks included), empty words dropped.
std::vector<std::string> words(std::string_view input) {
    std::vector<std::string> result;
    for (const std::u32string& word : text::whiteSpacePieces(input)) result.push_back(text::utf8(word));
    return result;
}

std::string repositoryReference(std::string reference) {
    if (reference.starts_with(linkPrefix)) reference.erase(0, linkPrefix.size());
    if (reference.ends_with("/")) reference.pop_back();
    if (reference.ends_with(".git")) reference.resize(reference.size() - 4);
    static const text::Regex shape("^[a-zA-Z0-9][a-zA-Z0-9-]*/[a-zA-Z0-9_.-]+$");
    // The pattern allows dots in the name, so "ana/." and "ana/.." pass it and are refused
    // separately.
    if (!shape.matches(reference) || reference.ends_with("/.") || reference.ends_with("/..")) refuse();
    return reference;
}

}  // namespace

GitHubSource::GitHubSource(std::string_view input) {
    // Bytes that are not UTF-8 can name no repository.
    if (!text::isValidUtf8(input)) refuse();
    std::vector<std::string> list = words(input);
    std::size_t at = 0;
    if (at < list.size() && (list[at] == "npx" || list[at] == "bunx")) ++at;
    // Each prefix is optional by itself; "npx skills add ana/notes" moves `at` from 0 to 1 to 3.
    if (at + 1 < list.size() && list[at] == "skills" && list[at + 1] == "add") at += 2;
    if (at == list.size()) refuse();
    repository_ = repositoryReference(list[at++]);

    while (at < list.size()) {
        const std::string& word = list[at++];
        if (word == "--skill" || word == "-s") {
            if (at == list.size()) refuse();
            const std::string& name = list[at++];
            validateName(name, Kind::skills);
            requested_.insert(name);
        } else if (word != "-g" && word != "-y" && word != "--global" && word != "--yes") {
            refuse();
        }
    }
}

std::string GitHubSource::address() const { return std::string(linkPrefix) + repository_ + ".git"; }

}  // namespace quillbay
