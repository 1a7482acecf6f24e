/*
 * Measures, cleans, splits, folds and searches UTF-8 text held in string views. The scanning
 * functions walk the bytes through two local decoders, which report a bad sequence as -1, and each
 * caller decides what that means: reject, replace with U+FFFD or stop. Case, cluster and
 * regular-expression work goes to ICU, either converted to UTF-16 and back or read in place
 * through a UText whose indexes are byte offsets. Cluster work shares one break iterator per
 * thread, which each user must point at its text first and away from it afterwards. Returned views
 * borrow the caller's bytes.
 */
#include "core/support/Text.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace quillbay::text {

namespace {

// ICU counts in 32-bit signed offsets; the texts here may be longer. A sequence is at most
// four bytes, so decoding looks through a window of that size at `i`.
constexpr std::size_t longestSequence = 4;

// Decodes one code point at `i`, advancing it; -1 for an invalid sequence.
UChar32 next(std::string_view s, std::size_t& i) {
    // Needs `i < s.size()`. A failed decode still moves `i` by at least one byte, which is what
    // lets the callers' loops end on broken input.
    UChar32 c;
    int32_t pos = 0;
    auto window = static_cast<int32_t>(std::min(longestSequence, s.size() - i));
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data() + i), pos, window, c);
    i += static_cast<std::size_t>(pos);
    return c;
}

// Decodes the code point that ends at `end`, not before `begin`, moving `end` to its start; -1 when invalid.
UChar32 previous(std::string_view s, std::size_t begin, std::size_t& end) {
    // The inner min keeps the subtraction from wrapping near the start: with `end` 2 and `begin` 0
    // it gives 2 - 2 = 0. The position is then relative to `start`, so it is added back below.
    std::size_t start = std::max(begin, end - std::min(end, longestSequence));
    UChar32 c;
    auto pos = static_cast<int32_t>(end - start);
    U8_PREV(reinterpret_cast<const uint8_t*>(s.data() + start), 0, pos, c);
    end = start + static_cast<std::size_t>(pos);
    return c;
}

// The end of the run of ASCII bytes from `i`, eight at a time.
std::size_t asciiEnd(std::string_view s, std::size_t i) {
    // Needs `i <= s.size()`, as the remaining length is an unsigned subtraction. The copy into
    // `word` avoids an unaligned read.
    for (std::uint64_t word; s.size() - i >= sizeof word; i += sizeof word) {
        std::memcpy(&word, s.data() + i, sizeof word);
        // The mask tests the top bit of all eight bytes at once. A hit only says that one of them
        // is not ASCII, so the byte loop below finds which.
        if (word & 0x8080808080808080u) break;
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    return i;
}

// A length ICU can take, or std::length_error.
int32_t icuLength(std::size_t size) {
    if (size > static_cast<std::size_t>(INT32_MAX)) throw std::length_error("text too long for ICU");
    return static_cast<int32_t>(size);
}

// Ill-formed bytes turn into U+FFFD in the conversion, so functions built on it accept any input
// up to the length limit.
icu::UnicodeString unicode(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), icuLength(s.size())));
}

std::string toUtf8(const icu::UnicodeString& u) {
    std::string out;
    u.toUTF8String(out);
    return out;
}

}  // namespace

bool isWhiteSpace(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

bool isLineBreak(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

bool isValidUtf8(std::string_view s) {
    // Alternates between skipping an ASCII run and decoding one other sequence, so mostly ASCII
    // text is checked by the word. An empty string is valid.
    for (std::size_t i = asciiEnd(s, 0); i < s.size(); i = asciiEnd(s, i))
        if (next(s, i) < 0) return false;
    return true;
}

std::string replacingInvalidUtf8(std::string_view s) {
    if (isValidUtf8(s)) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        // Good sequences are copied as their original bytes, and each failed decode adds one
        // three-byte U+FFFD. "a\xFFb" therefore grows from 3 bytes to 5, past what was reserved.
        std::size_t start = i;
        UChar32 c = next(s, i);
        if (c < 0) out += "\xEF\xBF\xBD";
        else out.append(s.substr(start, i - start));
    }
    return out;
}

std::u32string codePoints(std::string_view s) {
    std::u32string out;
    // An upper bound, since a code point takes at least one byte.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        UChar32 c = next(s, i);
        out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    return out;
}

std::string utf8(char32_t c) {
    char buffer[4];
    int32_t length = 0;
    UBool error = false;
    // Surrogates and values above U+10FFFF have no UTF-8 form; they set `error` and come out as
    // U+FFFD.
    U8_APPEND(reinterpret_cast<uint8_t*>(buffer), length, 4, static_cast<UChar32>(c), error);
    if (error) return "\xEF\xBF\xBD";
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::string utf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) out += utf8(c);
    return out;
}

std::string trimmed(std::string_view s) {
    std::size_t begin = 0, end = s.size();
    for (std::size_t i = 0; i < s.size();) {
        std::size_t start = i;
        UChar32 c = next(s, i);
        // An invalid sequence counts as content, so trimming stops at it and keeps its bytes.
        if (c < 0 || !(isWhiteSpace(static_cast<char32_t>(c)) || isLineBreak(static_cast<char32_t>(c)))) {
            begin = start;
            break;
        }
        // Moved on after each white character, so text that is all white ends with `begin` at the
        // size; the backward walk is then skipped and the result is empty.
        begin = i;
    }
    // Walk back from the end over white space.
    while (end > begin) {
        std::size_t start = end;
        // `begin` is passed as the lower limit so that the backward decode can't reach into the
        // part already trimmed.
        UChar32 c = previous(s, begin, start);
        if (c < 0 || !(isWhiteSpace(static_cast<char32_t>(c)) || isLineBreak(static_cast<char32_t>(c)))) break;
        end = start;
    }
    return std::string(s.substr(begin, end - begin));
}

bool containsLineBreak(std::string_view s) { return firstLineBreak(s).has_value(); }

std::optional<Break> firstLineBreak(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        std::size_t start = i;
        UChar32 c = next(s, i);
        if (c >= 0 && isLineBreak(static_cast<char32_t>(c))) {
            std::size_t length = i - start;
            // Looks one byte past the CR: "a\r\nb" gives offset 1 and length 2, while a lone CR
            // gives length 1. U+2028 has length 3, its size in UTF-8.
            if (c == '\r' && i < s.size() && s[i] == '\n') ++length;
            return Break{start, length};
        }
    }
    return std::nullopt;
}

std::vector<std::string_view> lines(std::string_view s) {
    // Byte scan: the breaks are \n \v \f \r, C2 85, E2 80 A8 and E2 80 A9, none of which
    // can appear inside another UTF-8 sequence.
    std::vector<std::string_view> out;
    // The piece after the last break is added even when empty, so the result has one more element
    // than there are breaks. "a\r\n\nb" gives "a", "", "b"; "a\n" gives "a", ""; an empty text
    // gives one empty line.
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t length = 0;
        if (c >= '\n' && c <= '\r') length = (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
        else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x85) length = 2;
        else if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
                 (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9))
            length = 3;
        if (length == 0) {
            ++i;
            continue;
        }
        out.push_back(s.substr(lineStart, i - lineStart));
        // Skips the whole break, so the LF of a CR LF isn't seen again as a second one.
        i += length;
        lineStart = i;
    }
    out.push_back(s.substr(lineStart));
    return out;
}

std::size_t utf16Length(std::string_view s) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t ascii = asciiEnd(s, i);
        units += ascii - i;
        i = ascii;
        if (i == s.size()) break;
        UChar32 c = next(s, i);
        // Code points above U+FFFF need a surrogate pair. An invalid sequence is -1 here and
        // counts as one unit, the same as the U+FFFD that would replace it.
        units += (c > 0xFFFF) ? 2 : 1;
    }
    return units;
}

int compareUtf16(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        UChar32 x = next(a, i), y = next(b, j);
        if (x == y) continue;
        // Compare the first UTF-16 unit where they differ, then the second.
        UChar xs[2], ys[2];
        // Unit order differs from code point order: U+10000 starts with the unit D800, so it sorts
        // before U+FF5E although its code point is larger.
        int32_t xl = 0, yl = 0;
        U16_APPEND_UNSAFE(xs, xl, x < 0 ? 0xFFFD : x);
        U16_APPEND_UNSAFE(ys, yl, y < 0 ? 0xFFFD : y);
        // An invalid sequence on one side and a real U+FFFD on the other decode to different
        // values but equal units; nothing is returned for them and the comparison goes on with the
        // next pair.
        for (int k = 0; k < xl && k < yl; ++k)
            if (xs[k] != ys[k]) return xs[k] < ys[k] ? -1 : 1;
        if (xl != yl) return xl < yl ? -1 : 1;
    }
    // One text is now used up and all before it compared equal, so the longer text is the greater.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

namespace {

// One iterator per thread: listing loads items on several threads at once.
icu::BreakIterator& characterBreaks() {
    // Built on a thread's first use and then kept. Callers on the same thread get the same object,
    // so its text and position belong to whoever set them last. The root locale keeps results
    // independent of the process's default locale.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) throw std::runtime_error("ICU character breaks unavailable");
        return made;
    }();
    return *iterator;
}

// Byte offset of the end of the first n grapheme clusters of valid UTF-8, and how many there were.
std::pair<std::size_t, std::size_t> clusterPrefix(std::string_view valid, std::size_t n) {
    // Plain ASCII without CR LF: every byte is one character.
    std::size_t ascii = 0;
    // Looks at up to n + 1 bytes, because a combining mark after the nth byte would join its
    // cluster. For "abcd" and n = 2 it stops at 3, past n, so the answer is 2 bytes. For "e"
    // followed by U+0301 and n = 1 it stops at 1, which proves nothing, and ICU decides. CR LF is
    // left to ICU too, being two bytes but one cluster.
    while (ascii < valid.size() && ascii <= n && static_cast<unsigned char>(valid[ascii]) < 0x80 &&
           !(valid[ascii] == '\r' && ascii + 1 < valid.size() && valid[ascii + 1] == '\n'))
        ++ascii;
    if (ascii == valid.size() && ascii <= n) return {ascii, ascii};
    if (ascii > n) return {n, n};

    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, valid.data(), icuLength(valid.size()), &status);
    icu::BreakIterator& breaks = characterBreaks();
    breaks.setText(ut, status);
    std::size_t count = 0;
    int32_t end = 0;
    // Each boundary after the start closes one cluster, so `end` trails at the last one counted.
    // It stays 0 when n is 0.
    for (int32_t b = breaks.next(); b != icu::BreakIterator::DONE && count < n; b = breaks.next()) {
        ++count;
        end = b;
    }
    // The iterator outlives this call, so it is moved off the caller's text before the UText is
    // closed.
    breaks.setText(icu::UnicodeString());
    utext_close(ut);
    return {static_cast<std::size_t>(end), count};
}

}  // namespace

std::string prefixCharacters(std::string_view s, std::size_t n) {
    if (isValidUtf8(s)) return std::string(s.substr(0, clusterPrefix(s, n).first));
    // The offset is measured in the repaired copy, whose lengths can differ from those of `s`, so
    // the cut must be made in that copy as well.
    std::string valid = replacingInvalidUtf8(s);
    return valid.substr(0, clusterPrefix(valid, n).first);
}

std::vector<std::string_view> characters(std::string_view valid) {
    std::vector<std::string_view> out;
    UErrorCode status = U_ZERO_ERROR;
    // Break positions are 32-bit.
    UText* ut = utext_openUTF8(nullptr, valid.data(), icuLength(valid.size()), &status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU text unavailable");
    icu::BreakIterator& breaks = characterBreaks();
    breaks.setText(ut, status);
    std::size_t start = 0;
    for (int32_t b = breaks.next(); b != icu::BreakIterator::DONE; b = breaks.next()) {
        // Each view runs from the previous boundary to this one, so the views are adjacent and
        // together cover `valid`. They point into the caller's buffer, which must outlive them.
        out.push_back(valid.substr(start, static_cast<std::size_t>(b) - start));
        start = static_cast<std::size_t>(b);
    }
    breaks.setText(icu::UnicodeString());
    utext_close(ut);
    return out;
}

std::size_t characterCount(std::string_view s) {
    // SIZE_MAX as the limit means the count never stops early.
    if (isValidUtf8(s)) return clusterPrefix(s, SIZE_MAX).second;
    return clusterPrefix(replacingInvalidUtf8(s), SIZE_MAX).second;
}

std::string lowercased(std::string_view s) {
    icu::UnicodeString u = unicode(s);
    // Diacritics stay, and the length may change: U+0130 becomes "i" and a combining dot.
    u.toLower(icu::Locale::getRoot());
    return toUtf8(u);
}

std::string folded(std::string_view s, const char* locale) {
    // Plain ASCII has no diacritics and lower-cases the same in every locale but Turkish ones.
    std::string_view language = locale ? std::string_view(locale).substr(0, 2) : std::string_view();
    bool ascii = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // In Turkish and Azerbaijani a capital "I" lower-cases to dotless U+0131, so even ASCII must
    // go through ICU there. Only the first two characters of the locale are compared: "tr_TR"
    // gives "tr".
    if (ascii && language != "tr" && language != "az") {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    icu::UnicodeString u = unicode(s);
    u.toLower(locale ? icu::Locale(locale) : icu::Locale::getRoot());
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // Decomposing splits a letter from its accents, so that the marks can be dropped on their own:
    // "É" is lowered to "é", split into "e" and U+0301, and ends as "e". A letter without a
    // decomposition, such as "ø", keeps its stroke.
    icu::UnicodeString decomposed = nfd->normalize(u, status);
    icu::UnicodeString stripped;
    for (int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) stripped.append(c);
        // Steps by one or two UTF-16 units, so a surrogate pair is read once.
        i += U16_LENGTH(c);
    }
    // Composing again rejoins what decomposition split but the loop kept, such as Hangul
    // syllables.
    return toUtf8(nfc->normalize(stripped, status));
}

// Keeps just the compiled pattern. Each search makes its own matcher, so no position or result is
// carried from one call to the next.
struct Regex::Impl {
    std::unique_ptr<icu::RegexPattern> pattern;

    // A matcher over `ut`; closes `ut` itself when none can be made.
    std::unique_ptr<icu::RegexMatcher> matcherOver(UText* ut) const {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(status));
        if (U_FAILURE(status)) {
            utext_close(ut);
            throw std::runtime_error("ICU matcher unavailable");
        }
        // The matcher reads the text through `ut` instead of copying it, so the text must outlive
        // the matcher.
        matcher->reset(ut);
        return matcher;
    }
};

namespace {

// Needs a matcher whose last find succeeded. The positions are byte offsets because the matcher
// runs over a UTF-8 UText.
Regex::Match currentMatch(const icu::RegexMatcher& matcher) {
    UErrorCode status = U_ZERO_ERROR;
    Regex::Match m;
    m.begin = static_cast<std::size_t>(matcher.start64(status));
    m.end = static_cast<std::size_t>(matcher.end64(status));
    for (int32_t g = 1; g <= matcher.groupCount(); ++g) {
        int64_t b = matcher.start64(g, status), e = matcher.end64(g, status);
        // A group that took no part in the match starts at -1. For `(a)|(b)` on "b", group 1 is
        // empty and group 2 is 0 to 1, so groups keep their numbers.
        if (b < 0) m.groups.emplace_back(std::nullopt);
        else m.groups.emplace_back(std::pair{static_cast<std::size_t>(b), static_cast<std::size_t>(e)});
    }
    return m;
}

}  // namespace

Regex::Regex(std::string_view pattern, bool caseInsensitive) : impl(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    // The pattern goes through UTF-16, so a very long one throws std::length_error before it is
    // compiled.
    impl->pattern.reset(icu::RegexPattern::compile(unicode(pattern), caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0,
                                                   parseError, status));
    if (U_FAILURE(status)) throw std::invalid_argument("invalid regular expression: " + std::string(pattern));
}

// Defined here, where Impl is complete, as the unique_ptr needs to destroy it. A moved-from Regex
// holds no Impl and may only be destroyed or assigned to.
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

std::optional<Regex::Match> Regex::find(std::string_view text, std::size_t from) const {
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    std::unique_ptr<icu::RegexMatcher> matcher = impl->matcherOver(ut);
    std::optional<Match> result;
    // The search begins at `from`, but the matcher still has the whole text, so `^` doesn't match
    // at `from` merely because the search starts there. A `from` past the end gives no match; one
    // equal to the size can still match empty.
    if (from <= text.size() && matcher->find(static_cast<int64_t>(from), status) && U_SUCCESS(status)) {
        result = currentMatch(*matcher);
    }
    // The matcher goes first because it still refers to the text opened by `ut`.
    matcher.reset();
    utext_close(ut);
    return result;
}

std::vector<Regex::Match> Regex::findAll(std::string_view text) const {
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    std::unique_ptr<icu::RegexMatcher> matcher = impl->matcherOver(ut);
    std::vector<Match> out;
    // After an empty match ICU moves on by one character, so the loop ends: `x*` on "ab" gives
    // empty matches at 0, 1 and 2.
    while (matcher->find()) {
        out.push_back(currentMatch(*matcher));
    }
    matcher.reset();
    utext_close(ut);
    return out;
}

bool Regex::matches(std::string_view text) const {
    auto m = find(text, 0);
    // Only the first match is tested and no longer alternative is tried: `a|ab` on "ab" finds 0 to
    // 1, so the answer is false.
    return m && m->begin == 0 && m->end == text.size();
}

bool matches(std::string_view text, std::string_view pattern) { return Regex(pattern).matches(text); }

std::vector<std::u32string> whiteSpacePieces(std::string_view text) {
    std::vector<std::u32string> out;
    std::u32string piece;
    for (char32_t c : codePoints(text)) {
        if (isWhiteSpace(c)) {
            if (!piece.empty()) out.push_back(std::move(piece));
            // A moved-from string has an unspecified value, so it is cleared before the next
            // piece. Runs of white space find `piece` empty and add nothing: " a  b " gives "a"
            // and "b".
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    // The last piece has no white space after it to push it out.
    if (!piece.empty()) out.push_back(std::move(piece));
    return out;
}

}  // namespace quillbay::text
