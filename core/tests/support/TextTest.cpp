#include "core/support/Text.h"
#include "core/support/Uuid.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

using namespace quillbay;

TEST(Text, TrimsWhiteSpaceAndEveryLineBreak) {
    struct Case {
        std::string in, out;
    };
    for (const Case& c : std::vector<Case>{
             {"  a b  ", "a b"},
             {"\n\t a\r\n", "a"},
             {"\u2028x\u2029", "x"},
             {"\u00A0\u3000y\u0085", "y"},
             {"\v\fz", "z"},
             {"   ", ""},
             {"", ""},
             {"é", "é"},
         })
        EXPECT_EQ(text::trimmed(c.in), c.out) << c.in;
}

TEST(Text, FindsLineBreaksWithCrLfAsOne) {
    // Offset and length are in bytes: "ab" ends at 2, and CR LF is a single break of length 2.
    auto b = text::firstLineBreak("ab\r\ncd");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->offset, 2u);
    EXPECT_EQ(b->length, 2u);
    EXPECT_FALSE(text::firstLineBreak("no break here"));
    EXPECT_TRUE(text::containsLineBreak("a\u2028"));
    EXPECT_TRUE(text::containsLineBreak("a\u0085"));

    // Five breaks give six parts. Two breaks in a row leave an empty part between them, and the
    // break at the end leaves one after it.
    auto parts = text::lines("a\r\nb\n\nc\rd\u2029");
    std::vector<std::string_view> expected{"a", "b", "", "c", "d", ""};
    EXPECT_EQ(parts, expected);
}

TEST(Text, CountsUtf16UnitsAndCharacters) {
    EXPECT_EQ(text::utf16Length("abc"), 3u);
    EXPECT_EQ(text::utf16Length("é"), 1u);
    EXPECT_EQ(text::utf16Length("😀"), 2u);
    // "e" plus a combining accent is one character of two units.
    EXPECT_EQ(text::characterCount("e\u0301x"), 2u);
    EXPECT_EQ(text::prefixCharacters("e\u0301xyz", 2), "e\u0301x");
    // The thumb and its skin tone are two code points but one character, so they stay together.
    EXPECT_EQ(text::prefixCharacters("👍🏽ab", 1), "👍🏽");
    EXPECT_EQ(text::prefixCharacters("ab", 10), "ab");
}

TEST(Text, ComparesByUtf16Units) {
    EXPECT_LT(text::compareUtf16("B", "a"), 0);
    EXPECT_LT(text::compareUtf16("a", "ab"), 0);
    EXPECT_EQ(text::compareUtf16("x", "x"), 0);
    // U+FF5E sorts after a surrogate pair in code points but before it in UTF-16 units.
    EXPECT_GT(text::compareUtf16("\uFF5E", "😀"), 0);
    // Comparing UTF-8 bytes follows code points: 0xEF sorts before 0xF0. In UTF-16 the emoji
    // starts with 0xD83D, below 0xFF5E, so the order turns round.
    EXPECT_LT(std::string("\uFF5E"), std::string("😀"));
}

TEST(Text, FoldsCaseAndDiacritics) {
    // folded() drops accents as well as case; lowercased() keeps them.
    EXPECT_EQ(text::folded("Ação Çedilha ÉLAN"), "acao cedilha elan");
    EXPECT_EQ(text::lowercased("ÁB"), "áb");
}

TEST(Text, RepairsInvalidUtf8) {
    EXPECT_TRUE(text::isValidUtf8("ação"));
    EXPECT_FALSE(text::isValidUtf8("a\xFF"
                                   "b"));
    EXPECT_FALSE(text::isValidUtf8("\xC3"));
    EXPECT_EQ(text::replacingInvalidUtf8("a\xFF"
                                         "b"),
              "a\uFFFD"
              "b");
    EXPECT_EQ(text::replacingInvalidUtf8("ok"), "ok");
}

// Offsets past 2 GiB. The text is a private anonymous mapping: its untouched pages all read as
// the one shared zero page (NUL is valid UTF-8), so only the last page costs memory.
TEST(Text, ReadsPastTwoGibibytes) {
    constexpr std::size_t size = (std::size_t{1} << 31) + 4096;
    void* mapping = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED) GTEST_SKIP() << "no room for the mapping";
    char* bytes = static_cast<char*>(mapping);
    std::string_view text(bytes, size);
    // This offset is the first that a signed 32-bit index cannot hold.
    bytes[std::size_t{1} << 31] = '\xFF';
    EXPECT_FALSE(text::isValidUtf8(text));
    bytes[std::size_t{1} << 31] = 'a';
    // C3 A9 is é, two bytes but one UTF-16 unit. The other size - 2 bytes count one each, which
    // makes size - 1.
    bytes[size - 2] = '\xC3';
    bytes[size - 1] = '\xA9';
    EXPECT_EQ(text::utf16Length(text), size - 1);
    ::munmap(mapping, size);
}

TEST(Text, MatchesMeansTheFirstMatchSpansTheText) {
    struct Case {
        std::string text, pattern;
        bool matches;
    };
    for (const Case& c : std::vector<Case>{
             {"ab", "a|ab", false},  // the first match ends after "a"
             {"ab", "ab|a", true},
             {"abc\n", "^[a-z]+$", false},
             {"abc", "^[a-z]+$", true},
             {"xabc", "abc", false},
             {"", "^$", true},
             {"ação", "^\\p{L}+$", true},
         })
        EXPECT_EQ(text::matches(c.text, c.pattern), c.matches) << c.text << " ~ " << c.pattern;
}

TEST(Text, RegexReportsByteOffsetsAndGroups) {
    text::Regex regex("\\[\\[([a-z]+)\\]\\]");
    auto all = regex.findAll("é [[one]] and [[two]]");
    ASSERT_EQ(all.size(), 2u);
    // é takes two bytes and the space one, so the match begins at 3 and the word after the two
    // brackets at 5. groups[0] is the first capture group, not the whole match.
    EXPECT_EQ(all[0].begin, 3u);
    ASSERT_TRUE(all[0].groups[0]);
    EXPECT_EQ(all[0].groups[0]->first, 5u);
    EXPECT_EQ(all[1].end, std::string("é [[one]] and [[two]]").size());
}

TEST(Uuid, IsCanonicalUpperCaseVersion4) {
    std::string a = makeUuid(), b = makeUuid();
    EXPECT_NE(a, b);
    EXPECT_TRUE(text::matches(a, "^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$")) << a;
    EXPECT_TRUE(isUuid(a));
    // Only that form: leftovers are recognised by it, so nothing else may pass.
    const std::string fixed = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
    EXPECT_TRUE(isUuid(fixed));
    for (const std::string& other : std::vector<std::string>{
             fixed.substr(1), fixed + "0", "3F2504E0-4F89-41D3-9A0C-0305E82C330G", std::string(36, '-'),
             "3f2504e0-4f89-41d3-9a0c-0305e82c3301", "3F2504E004F89-41D3-9A0C-0305E82C3301"})
        EXPECT_FALSE(isUuid(other)) << other;
}
