#pragma once

// Text rules on UTF-8 strings, through ICU. Offsets are sizes throughout; the rules that
// hand a text to ICU itself (case, folding, characters) throw std::length_error past 2 GiB.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay::text {

bool isWhiteSpace(char32_t c);  // the Unicode White_Space property
bool isLineBreak(char32_t c);   // U+000A-000D, U+0085, U+2028, U+2029

bool isValidUtf8(std::string_view s);
// Invalid sequences become U+FFFD, so the result is always valid UTF-8.
std::string replacingInvalidUtf8(std::string_view s);

// Decoded code points of valid UTF-8 (callers check validity first).
std::u32string codePoints(std::string_view s);
std::string utf8(std::u32string_view s);
std::string utf8(char32_t c);

// Trimmed of white space and line breaks at both ends.
std::string trimmed(std::string_view s);
bool containsLineBreak(std::string_view s);
// Byte offset and length of the first line break (CR LF counts as one), if any.
struct Break {
    std::size_t offset;
    std::size_t length;
};
std::optional<Break> firstLineBreak(std::string_view s);
// Split at every line break, CR LF as one; empty lines kept.
std::vector<std::string_view> lines(std::string_view s);

std::size_t utf16Length(std::string_view s);
// Compare by UTF-16 code units, unit by unit (prefix first).
int compareUtf16(std::string_view a, std::string_view b);
// The first n user-perceived characters (grapheme clusters).
std::string prefixCharacters(std::string_view s, std::size_t n);
std::size_t characterCount(std::string_view s);
// The user-perceived characters (grapheme clusters) of valid UTF-8, in order.
std::vector<std::string_view> characters(std::string_view valid);

// Lower-cased and stripped of diacritics. Without a locale the root rules apply.
std::string folded(std::string_view s, const char* locale = nullptr);
std::string lowercased(std::string_view s);

// An ICU regular expression over UTF-8 text; offsets are byte offsets.
class Regex {
public:
    explicit Regex(std::string_view pattern, bool caseInsensitive = false);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    struct Match {
        std::size_t begin;
        std::size_t end;
        std::vector<std::optional<std::pair<std::size_t, std::size_t>>> groups;  // group 1..n
    };
    // The first match at or after byte offset `from`.
    std::optional<Match> find(std::string_view text, std::size_t from = 0) const;
    std::vector<Match> findAll(std::string_view text) const;
    // True only when the first match spans the whole text.
    bool matches(std::string_view text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Compiles the expression each call: for patterns used once.
bool matches(std::string_view text, std::string_view pattern);

// The pieces of a text between white-space characters (line breaks are white space), empty pieces dropped.
std::vector<std::u32string> whiteSpacePieces(std::string_view text);

}  // namespace quillbay::text
