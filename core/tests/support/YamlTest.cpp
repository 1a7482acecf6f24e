#include "core/support/Yaml.h"

#include <gtest/gtest.h>

using namespace quillbay;

TEST(Yaml, DecodesATreeWithScalarsAsTheirValueText) {
    yaml::Node root = yaml::parse("name: demo\n"
                                  "count: 123\n"
                                  "empty:\n"
                                  "tilde: ~\n"
                                  "quoted: \"x\\ny\"\n"
                                  "folded: >\n  one\n  two\n"
                                  "list:\n  - a\n  - [b, c]\n"
                                  "nested: {k: v}\n"
                                  "sibling: {k: w}\n"
                                  "tagged: !custom raw\n");
    ASSERT_EQ(root.type, yaml::Node::Type::mapping);
    EXPECT_EQ(root.text("name"), "demo");
    EXPECT_EQ(root.text("count"), "123");
    EXPECT_EQ(root.text("empty"), "");
    EXPECT_EQ(root.text("tilde"), "~");
    EXPECT_EQ(root.text("quoted"), "x\ny");
    EXPECT_EQ(root.text("folded"), "one two\n");
    EXPECT_EQ(root.text("tagged"), "raw");
    const yaml::Node* list = root.find("list");
    ASSERT_TRUE(list && list->type == yaml::Node::Type::sequence);
    ASSERT_EQ(list->items.size(), 2u);
    EXPECT_EQ(list->items[0].scalar, "a");
    EXPECT_EQ(list->items[1].items.at(1).scalar, "c");
    EXPECT_EQ(root.find("nested")->text("k"), "v");
    EXPECT_EQ(root.find("sibling")->text("k"), "w") << "each mapping has its own keys";
    EXPECT_EQ(root.entries.front().first, "name") << "members keep document order";
    EXPECT_THROW(root.text("list"), yaml::Error);
    EXPECT_THROW(root.text("missing"), yaml::Error);
    EXPECT_EQ(yaml::parse("--- plain\n...\n").scalar, "plain");
}

TEST(Yaml, RefusesWhatItDoesNotDecode) {
    const std::string cases[] = {
        "",                                             // no document
        "# only a comment\n",                           // no document
        "a: 1\n---\nb: 2\n",                            // a second document
        "a: &x 1\nb: *x\n",                             // aliases are refused
        "a: 1\na: 2\n",                                 // repeated key
        "n: {k: 1, j: 2, k: 3}\n",                      // repeated key in a nested mapping
        "? [1]\n: 2\n",                                 // key that is not a scalar
        "a: [1\n",                                      // not YAML
        "a: \xff\n",                                    // invalid UTF-8
        "a: b\n c: d\n",                                // bad indentation
        std::string(300, '[') + std::string(300, ']'),  // nesting too deep
    };
    for (const auto& text : cases) EXPECT_THROW(yaml::parse(text), yaml::Error) << text;
}

TEST(Yaml, RecordNeedsAMappingRoot) {
    EXPECT_EQ(yaml::parseRecord("a: b").text("a"), "b");
    for (std::string text : {"just text", "- a\n- b\n", "''"}) {
        EXPECT_NO_THROW(yaml::parse(text)) << text;
        EXPECT_THROW(yaml::parseRecord(text), yaml::Error) << text;
    }
}
