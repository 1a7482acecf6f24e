#include "core/support/Json.h"
#include "core/support/Failure.h"

#include <gtest/gtest.h>

using namespace quillbay;

namespace {

// Both positions count from 1. When the text ends too soon, the column is one past the last
// character: "{" fails at column 2.
struct ErrorCase {
    std::string text;
    std::size_t line;
    std::size_t column;
};

}  // namespace

TEST(Json, SyntaxErrorsNameWhereReadingStopped) {
    const ErrorCase cases[] = {
        {"", 1, 1},
        {"{", 1, 2},
        {"{\"a\": x}", 1, 7},
        {"{\n  \"a\": 1,\n  \"b\" x\n}", 3, 7},
        {"{\r\n  \"a\": 1,\r\n  \"b\" x\r\n}", 3, 7},  // CR LF is one line end
        {"[\"é\" x]", 1, 6},                           // columns count characters, not bytes
        {"[\"a\xff\"]", 1, 4},                         // invalid UTF-8 is a syntax error
        {"[1] 2", 1, 5},                               // trailing content
        {"[1,\n]", 2, 1},
        {"{\"a\":\"\\ud800\"}", 1, 13},  // lone surrogate escape
        {"[1,\n 1e400]", 2, 6},          // too large for a double
        // A NUL ends nothing: it is an error where it stands, after any earlier error.
        {std::string("{\"id\":1}\0\xff", 10), 1, 9},
        {std::string("[1]\n\0", 5), 2, 1},
        {std::string("[\"a\0b\"]", 7), 1, 4},
        {std::string("[1 x\0]", 6), 1, 4},
        {std::string("\0", 1), 1, 1},
    };
    for (const auto& c : cases) {
        try {
            parseJson(c.text);
            ADD_FAILURE() << "parsed: " << c.text;
        } catch (const JsonSyntaxError& error) {
            EXPECT_EQ(error.line, c.line) << c.text;
            EXPECT_EQ(error.column, c.column) << c.text;
        }
    }
}

TEST(Json, SyntaxErrorSentence) {
    try {
        parseJson("{\n  \"a\": 1,\n  \"b\" x\n}");
        FAIL();
    } catch (const JsonSyntaxError& error) {
        EXPECT_STREQ(error.what(), "JSON inválido na linha 3, coluna 7.");
    }
}

TEST(Json, ContainerTopRefusesBareValuesWhereTheyStart) {
    for (std::string bare : {"\"text\"", "42", "true", "null"}) {
        EXPECT_EQ(parseJson(bare), json::parse(bare)) << "any value is accepted by default";
        EXPECT_THROW(parseJson(bare, JsonTop::container), JsonSyntaxError) << bare;
    }
    try {
        parseJson(" \n  \"text\"", JsonTop::container);
        FAIL();
    } catch (const JsonSyntaxError& error) {
        EXPECT_EQ(error.line, 2u);
        EXPECT_EQ(error.column, 3u);
    }
    EXPECT_TRUE(parseJson("[]", JsonTop::container).is_array());
    // A UTF-8 byte order mark and a space before the container are accepted.
    EXPECT_TRUE(parseJson("\xEF\xBB\xBF {}", JsonTop::container).is_object());
}

TEST(Json, RefusesNestingBeyondTheLimit) {
    // The opening brackets come first, so the bracket in column n opens level n and the first one
    // refused stands at jsonMaximumDepth + 1.
    auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_NO_THROW(parseJson(nested(jsonMaximumDepth)));
    try {
        parseJson(nested(20000));
        FAIL();
    } catch (const JsonSyntaxError& error) {
        EXPECT_EQ(error.column, jsonMaximumDepth + 1);
    }
    // Reading stops at the first level too many, not at a later fault: a long run of brackets is cheap.
    try {
        parseJson(std::string(jsonMaximumDepth + 10, '[') + "x");
        FAIL();
    } catch (const JsonSyntaxError& error) {
        EXPECT_EQ(error.column, jsonMaximumDepth + 1);
    }
    // Brackets inside strings do not count.
    EXPECT_NO_THROW(parseJson("[\"" + std::string(1000, '[') + "\\\"\"]"));
}

TEST(Json, WritersKeepOneFixedForm) {
    // Keys come out in byte order, not input order: Z is 0x5A, a is 0x61, and é starts with 0xC3,
    // so it goes last.
    json value = parseJson(R"({"b":[1,2.5,null],"é":"x/y","Z":{},"a":true})");
    EXPECT_EQ(compactJson(value), R"({"Z":{},"a":true,"b":[1,2.5,null],"é":"x/y"})");
    EXPECT_EQ(prettyJson(value), "{\n"
                                 "  \"Z\": {},\n"
                                 "  \"a\": true,\n"
                                 "  \"b\": [\n"
                                 "    1,\n"
                                 "    2.5,\n"
                                 "    null\n"
                                 "  ],\n"
                                 "  \"é\": \"x/y\"\n"
                                 "}");
    EXPECT_EQ(compactJson(json::array()), "[]");
}

TEST(Json, WritingInvalidUtf8NeverThrows) {
    json value = {{"k", std::string("a\xff/b")}};
    // The stray byte 0xFF is replaced by U+FFFD, which is EF BF BD in UTF-8; the text around it
    // stays.
    EXPECT_EQ(compactJson(value), "{\"k\":\"a\xEF\xBF\xBD/b\"}");
    EXPECT_EQ(prettyJson(value), "{\n  \"k\": \"a\xEF\xBF\xBD/b\"\n}");
}
