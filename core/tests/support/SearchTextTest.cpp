#include "core/support/SearchText.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* haystack;
    const char* needle;
    bool found;
};

TEST(SearchText, FoldsCaseButNotDiacritics) {
    const Case cases[] = {
        {"Deploy", "deploy", true},     {"Deplóy", "deploy", false},        {"DEPLÓY", "deplóy", true},
        {"Reunião", "reuniao", false},  {"Reunia\u0303o", "REUNIÃO", true},  // a decomposed tilde matches a composed one
        {"STRASSE", "straße", true},                                         // full folding: ß is ss
        {"Ação rápida", "ção r", true}, {"Ação", " ação", false},            // never trimmed
        {"ΣΊΣΥΦΟΣ", "σίσυφος", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quillbay::searchText::contains(quillbay::searchText::folded(c.haystack),
                                                 quillbay::searchText::folded(c.needle)),
                  c.found)
            << c.haystack << " / " << c.needle;
}

// 0xFF never occurs in UTF-8; folding must still return some text.
TEST(SearchText, InvalidBytesDoNotThrow) { EXPECT_FALSE(quillbay::searchText::folded("a\xff").empty()); }

}  // namespace
