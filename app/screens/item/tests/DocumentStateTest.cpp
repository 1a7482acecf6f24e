#include "screens/item/CopyFeedback.h"
#include "screens/item/DocumentState.h"
#include "Fakes.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <unicode/timezone.h>

namespace {

using quillbay::Item;
using quillbay::Kind;

Item named(Kind kind, std::string name) { return Item{kind, name, name, "", "", "v", {}, {}}; }

TEST(DocumentContent, FallsBackToTheRawFileSilently) {
  Item note{Kind::memories, "nota", "Título", "Texto", "", "v", {}, {}};
  EXPECT_EQ(document::content(note, false).form, document::Content::Form::memoryText);
  EXPECT_EQ(document::content(note, false).text, "Texto");
  EXPECT_EQ(document::content(note, true).form, document::Content::Form::raw);
  EXPECT_EQ(document::content(note, true).text, "# Título\n\nTexto\n");

  Item skill{Kind::skills, "pdf", "pdf", "---\nname: pdf\ndescription: Lê PDFs\n---\n# Uso\n", "", "v", {}, {}};
  document::Content read = document::content(skill, false);
  EXPECT_EQ(read.form, document::Content::Form::skill);
  EXPECT_EQ(read.description, "Lê PDFs");
  EXPECT_EQ(read.markdown, "# Uso\n");
  skill.body = "# Sem cabeçalho\n";
  EXPECT_EQ(document::content(skill, false).form, document::Content::Form::raw);
  EXPECT_EQ(document::content(skill, false).text, "# Sem cabeçalho\n");

  Item server{Kind::mcps, "s", "s", "{\"env\": {\"A\": \"1\"}, \"command\": \"x\"}\n", "", "v", {}, {}};
  EXPECT_EQ(document::content(server, false).form, document::Content::Form::raw);
  server.body = "{\"command\": \"x\"}\n";
  EXPECT_EQ(document::content(server, false).form, document::Content::Form::serverSummary);
  EXPECT_EQ(document::content(server, true).form, document::Content::Form::raw);
}

TEST(DocumentFileName, FollowsTheKindFolderLayout) {
  EXPECT_EQ(document::fileName(named(Kind::memories, "nota")), "nota.md");
  EXPECT_EQ(document::fileName(named(Kind::skills, "pdf")), "pdf/SKILL.md");
  EXPECT_EQ(document::fileName(named(Kind::mcps, "linear")), "linear.json");
}

TEST(SummaryConfiguration, DecodesOrFailsAsAWhole) {
  struct Case {
    const char* json;
    std::optional<SummaryRows> rows;
  };
  const Case cases[] = {
      {R"({"type":"http","url":"https://mcp.linear.app/mcp","tokenEnv":"LINEAR"})",
       SummaryRows{{{"Endereço HTTP", "https://mcp.linear.app/mcp"}, {"Variável do token", "LINEAR"}}, false}},
      {R"({"url":"https://x/mcp"})", SummaryRows{{{"Endereço HTTP", "https://x/mcp"}}, true}},
      {R"({"url":"","tokenEnv":""})", SummaryRows{{{"Endereço HTTP", ""}, {"Variável do token", ""}}, false}},
      {R"({"url":"https://x","command":"npx"})", SummaryRows{{{"Endereço HTTP", "https://x"}}, true}},
      {R"({"url":null,"tokenEnv":null,"command":"npx","args":null})", SummaryRows{{{"Comando local · stdio", "npx"}}, false}},
      {R"({"command":"npx","args":["-y","pkg"],"env":["A","B"]})",
       SummaryRows{{{"Comando local · stdio", "npx"}, {"Argumentos", "-y\npkg"}, {"Variáveis de ambiente", "A\nB"}}, false}},
      {R"({"command":"npx","args":[],"env":[]})", SummaryRows{{{"Comando local · stdio", "npx"}}, false}},
      {R"({"type":"stdio","other":{"a":[1]}})", SummaryRows{}},
      {R"({"command":"npx","env":{"A":"1"}})", std::nullopt},
      {R"({"command":"npx","args":["ok",2]})", std::nullopt},
      {R"({"url":42})", std::nullopt},
      {R"(["url"])", std::nullopt},
      {R"("text")", std::nullopt},
      {"{\"url\":", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<SummaryConfiguration> decoded = SummaryConfiguration::decode(c.json);
    ASSERT_EQ(decoded.has_value(), c.rows.has_value()) << c.json;
    if (decoded) {
      EXPECT_EQ(SummaryRows::of(*decoded), *c.rows) << c.json;
    }
  }
}

TEST(DocumentModified, ShowsDayMonthYearAndTimeInBrazilianPortuguese) {
  ::setenv("TZ", "UTC", 1);  // the system's zone data, as every date text reads it
  auto moment = std::chrono::sys_days{std::chrono::year{2026} / 12 / 13} + std::chrono::hours{14} + std::chrono::minutes{5};
  EXPECT_EQ(document::modifiedText(moment), "13 de dez. de 2026, 14:05");
  EXPECT_FALSE(document::modifiedText(quillbay::Clock::time_point::min()).empty());  // no date from the file system
}

TEST(CopyFeedback, EndsOnceAfterTheFirstCopyEvenWhenCopiedAgain) {
  using std::chrono::milliseconds;
  FakeClock clock;
  CopyFeedback feedback(clock);
  std::vector<bool> changes;
  QObject::connect(&feedback, &CopyFeedback::copiedChanged, [&](bool copied) { changes.push_back(copied); });
  feedback.setCopied(true);
  clock.advance(milliseconds(300));
  feedback.setCopied(true);  // a second copy while the feedback shows
  EXPECT_EQ(clock.waiting(), 1);
  clock.advance(milliseconds(CopyFeedback::duration - 301));
  EXPECT_TRUE(feedback.copied());
  clock.advance(milliseconds(1));  // 1.6 s after the first copy, not the second
  EXPECT_FALSE(feedback.copied());
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));

  // Ended by hand and copied again: the earlier pause ends nothing, the new one its full duration.
  feedback.setCopied(true);
  clock.advance(milliseconds(1000));
  feedback.setCopied(false);
  feedback.setCopied(true);
  clock.advance(milliseconds(CopyFeedback::duration - 1));
  EXPECT_TRUE(feedback.copied());
  clock.advance(milliseconds(1));
  EXPECT_FALSE(feedback.copied());
  EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false, true, false}));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
