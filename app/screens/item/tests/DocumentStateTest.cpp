/*
 * Checks the page's state without any widget: which form an item is shown in, how that form is
 * remembered per kind, what a memory's links resolve to, and what copying does. Most tests build a
 * DocumentState over the fixture's settings and fake clock, act on it, then compare its content,
 * its revision and the number of changed signals. The revision tells when the drawn column is out
 * of date, while changed also reports the copy feedback, so the two are checked separately. Tables
 * and exact clock steps cover the server summary, the date text and CopyFeedback on their own. The
 * program's own main prepares the environment before Qt and the tests start.
 */
#include "app/screens/item/DocumentState.h"
#include "app/screens/item/CopyFeedback.h"
#include "app/support/Settings.h"
#include "app/testsupport/Fakes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillbay::app {

namespace {

using quillbay::Item;
using quillbay::Kind;
using Form = DocumentState::Content::Form;

// The name doubles as the title and the body stays empty, enough for tests that look at the kind,
// the file name or the setting.
Item named(Kind kind, std::string name) { return Item{kind, name, name, "", "", "v", {}, {}}; }

// Links are handed over as names, not read from a text, so the body can stay empty while
// references still has something to resolve.
Item memory(std::string name, std::string title, std::vector<std::string> links = {}) {
  return Item{Kind::memories, name, std::move(title), "", "", "v", std::move(links), {}};
}

// The settings live in the program's private folder; each test starts from no remembered form.
struct DocumentStateTest : ::testing::Test {
  // Both are members so that they outlive the states a test creates, which are given references to
  // them through services().
  Settings settings;
  FakeClock clock;
  void SetUp() override {
    for (Kind kind : {Kind::memories, Kind::skills, Kind::mcps}) settings.remove(DocumentState::sourceKey(kind));
  }
  DocumentState::Services services() { return {settings, clock}; }
  // Each call writes the kind's setting before it reads the content, so its result does not depend
  // on the form an earlier call left behind. The content is returned by value and stays usable
  // after the local state is gone.
  DocumentState::Content shown(const Item& item, bool source) {
    DocumentState state(item, {}, services());
    state.setShowsSource(source);
    return state.content();
  }
};

// Keeps the order of the pointers, so a comparison with the result checks the order of the
// backlinks as well as their titles.
QStringList titles(const std::vector<const Item*>& memories) {
  QStringList found;
  for (const Item* memory : memories) found << QString::fromStdString(memory->title);
  return found;
}

TEST_F(DocumentStateTest, ContentFallsBackToTheRawFileSilently) {
  Item note{Kind::memories, "nota", "Título", "Texto", "", "v", {}, {}};
  EXPECT_EQ(shown(note, false).form, Form::memoryText);
  EXPECT_EQ(shown(note, false).text, "Texto");
  EXPECT_EQ(shown(note, true).form, Form::raw);
  // The raw form of a memory is composed from its fields: the title becomes a heading, then come a
  // blank line, the body and a final newline, although the body itself is just "Texto".
  EXPECT_EQ(shown(note, true).text, "# Título\n\nTexto\n");

  Item skill{Kind::skills, "pdf", "pdf", "---\nname: pdf\ndescription: Lê PDFs\n---\n# Uso\n", "", "v", {}, {}};
  DocumentState::Content read = shown(skill, false);
  EXPECT_EQ(read.form, Form::skill);
  // The header between the two --- lines is split off: its description is kept apart, and the
  // Markdown starts right after the closing line.
  EXPECT_EQ(read.description, "Lê PDFs");
  EXPECT_EQ(read.markdown, "# Uso\n");
  // Without a header there is no description to show, so the reading form gives way to the raw one
  // and the text is the body unchanged.
  skill.body = "# Sem cabeçalho\n";
  EXPECT_EQ(shown(skill, false).form, Form::raw);
  EXPECT_EQ(shown(skill, false).text, "# Sem cabeçalho\n");

  // Here env is an object where a list of strings is expected. That fails the whole decoding, so
  // even the usable command is not summarised.
  Item server{Kind::mcps, "s", "s", "{\"env\": {\"A\": \"1\"}, \"command\": \"x\"}\n", "", "v", {}, {}};
  EXPECT_EQ(shown(server, false).form, Form::raw);
  server.body = "{\"command\": \"x\"}\n";
  EXPECT_EQ(shown(server, false).form, Form::serverSummary);
  EXPECT_EQ(shown(server, true).form, Form::raw);
}

TEST_F(DocumentStateTest, FileNameFollowsTheKindFolderLayout) {
  EXPECT_EQ(DocumentState(named(Kind::memories, "nota"), {}, services()).fileName(), "nota.md");
  EXPECT_EQ(DocumentState(named(Kind::skills, "pdf"), {}, services()).fileName(), "pdf/SKILL.md");
  EXPECT_EQ(DocumentState(named(Kind::mcps, "linear"), {}, services()).fileName(), "linear.json");
}

// The form is the kind's setting: written through one page's state, read by the next page of that
// kind and after a restart, left alone for the other kinds, and followed when written elsewhere.
TEST_F(DocumentStateTest, TheFormIsTheKindsSettingReadAndWrittenThroughTheState) {
  // The header matters for the last step: without it the content would be raw in both modes, and
  // switching back to reading could not be told from staying in raw.
  Item withHeader{Kind::skills, "a", "a", "---\nname: a\ndescription: D\n---\n# A\n", "", "v", {}, {}};
  DocumentState skill(withHeader, {}, services());
  DocumentState otherSkill(named(Kind::skills, "b"), {}, services());
  DocumentState note(named(Kind::memories, "nota"), {}, services());
  QSignalSpy skillChanged(&skill, &DocumentState::changed);
  QSignalSpy otherChanged(&otherSkill, &DocumentState::changed);
  QSignalSpy noteChanged(&note, &DocumentState::changed);
  EXPECT_FALSE(skill.showsSource());
  unsigned revision = skill.revision();

  skill.setShowsSource(true);
  EXPECT_TRUE(settings.flag("showSkillSource"));
  EXPECT_TRUE(skill.showsSource());
  EXPECT_NE(skill.revision(), revision);
  EXPECT_EQ(skill.content().form, Form::raw);
  EXPECT_EQ(skillChanged.count(), 1);
  // otherSkill was not called at all. It learns of the change through the settings object both
  // states share, and signals it once itself.
  EXPECT_TRUE(otherSkill.showsSource());
  EXPECT_EQ(otherChanged.count(), 1);
  EXPECT_FALSE(note.showsSource());
  EXPECT_EQ(noteChanged.count(), 0);

  skill.setShowsSource(true);  // already so: nothing to draw again
  EXPECT_EQ(skillChanged.count(), 1);

  {
    // A second Settings object stands for the next start: it finds the form because the first one
    // stored it, not because the two share memory.
    Settings relaunched;
    EXPECT_TRUE(DocumentState(named(Kind::skills, "c"), {}, {relaunched, clock}).showsSource());
  }
  // Writing the key directly goes round setShowsSource, so the second signal shows that the state
  // listens to the settings and not just to its own setter.
  settings.setValue("showSkillSource", false);  // another page's switch
  EXPECT_FALSE(skill.showsSource());
  EXPECT_EQ(skill.content().form, Form::skill);
  EXPECT_EQ(skillChanged.count(), 2);
}

TEST_F(DocumentStateTest, LinksAndBacklinksFollowEachUpdate) {
  // The memory links to itself, so it has to turn up among both its links and its backlinks.
  Item self = memory("checklist", "Checklist", {"decisoes", "checklist"});
  Item decisions = memory("decisoes", "Decisões");
  Item review = memory("revisao", "Revisão", {"checklist"});
  DocumentState state(self, {decisions, review, self}, services());
  QSignalSpy changed(&state, &DocumentState::changed);
  quillbay::MemoryReferences found = state.references();
  ASSERT_EQ(found.links.size(), 2u);
  // The link points into the state's own list, not into the vector passed in. Such pointers belong
  // to the current items, which is why found is fetched again after the update below.
  EXPECT_EQ(found.links[0].memory, &state.items()[0]);
  EXPECT_EQ(titles(found.backlinks), (QStringList{"Revisão", "Checklist"}));  // itself too

  unsigned revision = state.revision();
  // The vector is a new one with equal contents, so the comparison has to be by value for the
  // state to stay silent.
  state.follow(self, {decisions, review, self});
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(state.revision(), revision);

  review.title = "Revisão final";
  // Two differences arrive in one update, a renamed backlink and a removed link target, and they
  // cause a single signal.
  state.follow(self, {review, self});
  EXPECT_EQ(changed.count(), 1);
  EXPECT_NE(state.revision(), revision);
  found = state.references();
  ASSERT_EQ(found.links.size(), 2u);
  EXPECT_EQ(found.links[0].name, "decisoes");
  EXPECT_EQ(found.links[0].memory, nullptr);  // gone: shown as missing
  EXPECT_EQ(titles(found.backlinks), (QStringList{"Revisão final", "Checklist"}));

  state.setShowsSource(true);  // the raw file has no references section
  EXPECT_TRUE(state.references().empty());
  // The server has the same name as the memory that review links to. Names are matched among
  // memories alone, so it gets no backlink from this.
  DocumentState server(named(Kind::mcps, "checklist"), {review}, services());
  EXPECT_TRUE(server.references().empty());
}

TEST_F(DocumentStateTest, CopyWritesTheFileTextAndTheFeedbackEndsOnTheClock) {
  Item note{Kind::memories, "nota", "Nota", "Texto", "", "v", {}, {}};
  DocumentState state(note, {}, services());
  QSignalSpy changed(&state, &DocumentState::changed);
  unsigned revision = state.revision();
  state.copy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "# Nota\n\nTexto\n");
  EXPECT_TRUE(state.copied());
  EXPECT_EQ(changed.count(), 1);
  // The fake clock is moved by exactly the full duration, so the feedback ends here without any
  // real waiting.
  clock.advance(std::chrono::milliseconds(CopyFeedback::duration));
  EXPECT_FALSE(state.copied());
  // One signal for the start of the feedback and one for its end, both with the revision
  // unchanged: a page can update its button and leave the column alone.
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(state.revision(), revision);  // the column stays as drawn
}

TEST(SummaryConfiguration, DecodesOrFailsAsAWhole) {
  struct Case {
    const char* json;
    std::optional<SummaryRows> rows;
  };
  // A case without rows must fail to decode; one with empty SummaryRows must decode and draw
  // nothing, as when the members are all unknown ones. The cases with empty strings and empty
  // lists pin a difference: an empty string still gets its row, an empty list gets none.
  const Case cases[] = {
      {R"({"type":"http","url":"https://mcp.linear.app/mcp","tokenEnv":"LINEAR"})",
       SummaryRows{{{"Endereço HTTP", "https://mcp.linear.app/mcp"}, {"Variável do token", "LINEAR"}}, false}},
      {R"({"url":"https://x/mcp"})", SummaryRows{{{"Endereço HTTP", "https://x/mcp"}}, true}},
      {R"({"url":"","tokenEnv":""})", SummaryRows{{{"Endereço HTTP", ""}, {"Variável do token", ""}}, false}},
      {R"({"url":"https://x","command":"npx"})", SummaryRows{{{"Endereço HTTP", "https://x"}}, true}},
      {R"({"url":null,"tokenEnv":null,"command":"npx","args":null})",
       SummaryRows{{{"Comando local · stdio", "npx"}}, false}},
      {R"({"command":"npx","args":["-y","pkg"],"env":["A","B"]})",
       SummaryRows{{{"Comando local · stdio", "npx"}, {"Argumentos", "-y\npkg"}, {"Variáveis de ambiente", "A\nB"}},
                   false}},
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
    // Stops the test on a mismatch, which also makes it certain that c.rows holds a value wherever
    // decoded does, before both are dereferenced below.
    ASSERT_EQ(decoded.has_value(), c.rows.has_value()) << c.json;
    if (decoded) {
      EXPECT_EQ(SummaryRows::of(*decoded), *c.rows) << c.json;
    }
  }
}

TEST_F(DocumentStateTest, ModifiedShowsDayMonthYearAndTimeInBrazilianPortuguese) {
  ::setenv("TZ", "UTC", 1);  // the system's zone data, as every date text reads it
  // A sum on sys_days is a UTC moment, so 14:05 comes out as 14:05 only with the time zone set to
  // UTC above.
  auto moment =
      std::chrono::sys_days{std::chrono::year{2026} / 12 / 13} + std::chrono::hours{14} + std::chrono::minutes{5};
  EXPECT_EQ(DocumentState::dateText(moment), "13 de dez. de 2026, 14:05");
  // The earliest time the clock can hold stands for a missing date. The test asks just for some
  // text, not for a particular wording.
  EXPECT_FALSE(
      DocumentState::dateText(quillbay::WallClock::time_point::min()).empty());  // no date from the file system
  Item note = named(Kind::memories, "nota");
  note.modified = moment;
  EXPECT_EQ(DocumentState(note, {}, services()).modifiedText(), "13 de dez. de 2026, 14:05");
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
  // One pending call, not two: the second copy neither starts a new pause nor extends the first.
  EXPECT_EQ(clock.waiting(), 1);
  // 300 ms have already passed, so this reaches duration - 1: with 1600 ms, 300 + 1299 = 1599, the
  // last moment at which the feedback still shows.
  clock.advance(milliseconds(CopyFeedback::duration - 301));
  EXPECT_TRUE(feedback.copied());
  clock.advance(milliseconds(1));  // 1.6 s after the first copy, not the second
  EXPECT_FALSE(feedback.copied());
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));

  // Ended by hand and copied again: the earlier pause ends nothing, the new one its full duration.
  feedback.setCopied(true);
  // At 1000 ms the first pause has 600 ms left. Were it still in force after the restart, it would
  // end the new feedback 600 ms in, well inside the next advance.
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

// The clipboard needs a platform; the settings a private folder, found before the first Settings.

}  // namespace quillbay::app

int main(int argc, char** argv) {
  using namespace quillbay::app;
  // Lets the program run without a display. Like the settings folder below, it has to be set
  // before the application object is created.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Declared before the application, so it is destroyed after it, and the folder exists for as
  // long as any test runs.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
