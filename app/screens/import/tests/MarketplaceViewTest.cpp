/*
 * Drives the import sheet through its real widgets and checks both what is on screen and what its
 * state holds. The fixture's helpers find controls by visible text, accessible name or
 * placeholder, so a hidden tab or a filtered row does not count as present. Tests that look at a
 * pending fetch or install use ManualTaskRunner, which holds the work; tests that need a fetch to
 * really run use ThreadTaskRunner and wait on the state. The lookups use the sheet's own
 * Portuguese texts, so rewording a label there breaks them here.
 */
#include "app/screens/import/Marketplace.h"

#include "app/kit/Kit.h"
#include "app/kit/PlainText.h"
#include "app/support/ThreadTaskRunner.h"

#include "app/screens/import/tests/ImportFixture.h"
#include "app/testsupport/AccessibleControls.h"
#include "app/testsupport/Fakes.h"
#include "app/testsupport/WaitFor.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace quillbay::app {

using Tab = MarketplaceState::Tab;

namespace {

class MarketplaceViewTest : public ImportFixture {
protected:
  // The visible buttons whose text or accessible name is `text`.
  static QList<QAbstractButton*> buttons(QWidget& sheet, const QString& text) {
    // Matching either string lets one row button be found in two ways: "Adicionar" is the text
    // shared by the rows, "Adicionar PDF" the accessible name of one of them. Check boxes are
    // QAbstractButtons too, so this also finds the ticks.
    QList<QAbstractButton*> found;
    for (QAbstractButton* button : sheet.findChildren<QAbstractButton*>())
      if (button->isVisibleTo(&sheet) && (button->text() == text || button->accessibleName() == text)) found << button;
    return found;
  }

  // Hidden labels are left out, so a text that belongs to another tab does not satisfy a
  // contains() check.
  static QStringList visibleTexts(QWidget& sheet) {
    QStringList texts;
    for (QLabel* label : sheet.findChildren<QLabel*>())
      if (label->isVisibleTo(&sheet) && !label->text().isEmpty()) texts << label->text();
    return texts;
  }

  // Returns the first match or null, so a caller asserts on the result before typing into it.
  // Visibility matters because a placeholder may be shared by fields on different tabs.
  static QLineEdit* visibleField(QWidget& sheet, const QString& placeholder) {
    for (QLineEdit* edit : sheet.findChildren<QLineEdit*>())
      if (edit->isVisibleTo(&sheet) && edit->placeholderText() == placeholder) return edit;
    return nullptr;
  }
};

TEST_F(MarketplaceViewTest, CatalogTabFiltersItsRowsAndMarksInstalledOnes) {
  ManualTaskRunner tasks;
  // The set names what the library already holds: "pdf" makes the PDF row an installed one.
  Marketplace sheet(library, Kind::skills, {"pdf"}, tasks, git);
  sheet.show();
  EXPECT_EQ(sheet.size(), QSize(650, 540));
  EXPECT_TRUE(visibleTexts(sheet).contains("Importe apenas de fontes confiáveis."));
  EXPECT_EQ(buttons(sheet, "Adicionar").size(), 6) << "one per row not installed, none in the footer";
  EXPECT_EQ(buttons(sheet, "Adicionar Frontend Design").size(), 1);
  EXPECT_TRUE(buttons(sheet, "Adicionar PDF").isEmpty()) << "an installed row has no button";
  EXPECT_TRUE(visibleTexts(sheet).contains("Na biblioteca"));
  EXPECT_TRUE(buttons(sheet, "Limpar").isEmpty());

  QLineEdit* search = visibleField(sheet, "Buscar skills");
  ASSERT_NE(search, nullptr);
  QTest::keyClicks(search, "vercel");
  EXPECT_EQ(buttons(sheet, "Adicionar React e Next.js").size(), 1);
  EXPECT_EQ(buttons(sheet, "Adicionar Web Design Guidelines").size(), 1);
  EXPECT_TRUE(buttons(sheet, "Adicionar Frontend Design").isEmpty());
  // keyClicks appends, so the field now holds "vercelzzz", which matches no row.
  QTest::keyClicks(search, "zzz");
  EXPECT_TRUE(visibleTexts(sheet).contains("Nenhum resultado"));
  ASSERT_EQ(buttons(sheet, "Limpar").size(), 1);
  // Clearing through the button must empty the field as well as bring the rows back, hence the two
  // checks that follow.
  buttons(sheet, "Limpar").first()->click();
  EXPECT_EQ(search->text(), "");
  EXPECT_EQ(buttons(sheet, "Adicionar Frontend Design").size(), 1);

  // A skill row's repository link opens the GitHub tab on that repository and fetches it.
  buttons(sheet, "vercel-labs/agent-skills").first()->click();
  // The runner is not told to run anything, so the fetch stays pending and its progress text can
  // be checked without a race.
  EXPECT_EQ(sheet.state().tab(), Tab::github);
  EXPECT_EQ(sheet.state().input(), "vercel-labs/agent-skills");
  EXPECT_TRUE(sheet.state().fetching());
  EXPECT_TRUE(visibleTexts(sheet).contains("Buscando no GitHub…"));
}

TEST_F(MarketplaceViewTest, EscapeClosesExceptWhileAnInstallRuns) {
  ManualTaskRunner tasks;
  Marketplace sheet(library, Kind::mcps, {}, tasks, git);
  // Both spies are attached before the click, so an early signal would be counted and fail the
  // zero check below.
  QSignalSpy added(&sheet, &Marketplace::added);
  QSignalSpy finished(&sheet, &QDialog::finished);
  sheet.show();
  EXPECT_TRUE(visibleTexts(sheet).contains("Revise e ative em Agentes após adicionar."));
  buttons(sheet, "Adicionar Linear").first()->click();
  // The install is held by the runner until runAll(), which keeps the sheet in its saving state
  // for the next checks.
  ASSERT_TRUE(sheet.state().saving());
  EXPECT_TRUE(visibleTexts(sheet).contains("Adicionando…"));
  EXPECT_FALSE(buttons(sheet, "Fechar").first()->isEnabled());
  // Escape and close() are two ways out of a dialog; both have to be refused while saving, without
  // a finished signal.
  QTest::keyClick(&sheet, Qt::Key_Escape);
  sheet.close();
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_EQ(finished.count(), 0);

  // Runs the held install and its delivery, after which the sheet reports the item and closes
  // itself as accepted.
  tasks.runAll();
  ASSERT_EQ(added.count(), 1);
  // The first argument of the first emission: the kind's folder and the item's name, joined by a
  // slash.
  EXPECT_EQ(added.at(0).at(0).toString(), "mcps/linear");
  EXPECT_EQ(finished.count(), 1);
  EXPECT_EQ(sheet.result(), QDialog::Accepted);
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_EQ(stored(Kind::mcps), std::vector<std::string>{"linear"});

  // A second sheet with nothing running shows that the refusal above came from the install and not
  // from the key.
  Marketplace other(library, Kind::mcps, {}, tasks, git);
  QSignalSpy otherFinished(&other, &QDialog::finished);
  other.show();
  QTest::keyClick(&other, Qt::Key_Escape);
  EXPECT_EQ(otherFinished.count(), 1);
}

TEST_F(MarketplaceViewTest, ClosingDuringAFetchCancelsItSilently) {
  publishSkills("owner/one", {"solo"});
  // With the gate closed the clone cannot finish, so the sheet can be closed at a known point in
  // the middle of the fetch.
  closeGate();
  ThreadTaskRunner tasks;
  // The set is spelled out because make_unique cannot deduce a type from a bare {}.
  auto sheet = std::make_unique<Marketplace>(library, Kind::skills, std::set<std::string>{}, tasks, git);
  sheet->show();
  sheet->state().setTab(Tab::github);
  QLineEdit* input = visibleField(*sheet, "autor/repositório, link ou npx skills add…");
  ASSERT_NE(input, nullptr);
  QTest::keyClicks(input, "owner/one");
  QTest::keyClick(input, Qt::Key_Return);
  EXPECT_TRUE(sheet->state().fetching());
  EXPECT_FALSE(input->isEnabled());
  // Closing before the clone has begun would test a different case, so the test waits for it to
  // start.
  ASSERT_TRUE(waitFor([&] { return cloneStarted(); }));
  buttons(*sheet, "Fechar").first()->click();
  EXPECT_FALSE(sheet->state().fetching());
  // Lets the cancelled clone run on, then serves events so that a late delivery has time to
  // arrive. Without that wait the last two checks would pass even if the result were still
  // delivered.
  openGate();
  serveEvents(300);
  // Neither a result nor a problem: the cancelled fetch leaves no trace in the state.
  EXPECT_EQ(sheet->state().result(), nullptr);
  EXPECT_EQ(sheet->state().problem(), std::nullopt);
}

TEST_F(MarketplaceViewTest, GitHubResultsShowTicksAndTheCount) {
  publishSkills("owner/many", {"alpha", "beta", "gamma"});
  ThreadTaskRunner tasks;
  Marketplace sheet(library, Kind::skills, {"gamma"}, tasks, git);
  sheet.show();
  sheet.state().setTab(Tab::github);
  // The command asks for alpha and gamma, but gamma is installed already, so one skill is left to
  // add and the button reads "Adicionar (1)".
  sheet.state().setInput("npx skills add owner/many -s alpha -s gamma");
  sheet.state().search();
  ASSERT_TRUE(waitFor([&] { return !sheet.state().fetching(); }, 20000));
  // Joining the three lookups fixes the order: 0 is alpha, 1 beta, 2 gamma. The size check must
  // come before the indexing.
  QList<QAbstractButton*> boxes = buttons(sheet, "alpha") + buttons(sheet, "beta") + buttons(sheet, "gamma");
  ASSERT_EQ(boxes.size(), 3);
  EXPECT_TRUE(boxes[0]->isChecked());
  EXPECT_FALSE(boxes[1]->isChecked());
  EXPECT_FALSE(boxes[2]->isEnabled()) << "installed";
  ASSERT_EQ(buttons(sheet, "Adicionar (1)").size(), 1);
  boxes[1]->click();
  EXPECT_EQ(buttons(sheet, "Adicionar (2)").size(), 1);
  QLineEdit* search = visibleField(sheet, "Buscar skills");
  ASSERT_NE(search, nullptr);
  // Capitals against the lower-case name show that the filter ignores case.
  QTest::keyClicks(search, "BETA");
  EXPECT_FALSE(boxes[0]->isVisibleTo(&sheet));
  EXPECT_TRUE(boxes[1]->isVisibleTo(&sheet));
  // Another tab clears the search; the ticks stay.
  sheet.state().setTab(Tab::catalog);
  sheet.state().setTab(Tab::github);
  // The same field and boxes are read again through the old pointers, so this also relies on the
  // tab keeping its widgets while another tab is shown.
  EXPECT_EQ(search->text(), "");
  EXPECT_TRUE(boxes[0]->isVisibleTo(&sheet));
  EXPECT_EQ(buttons(sheet, "Adicionar (2)").size(), 1);
}

TEST_F(MarketplaceViewTest, AFetchedSkillsDescriptionIsShownAsTyped) {
  // Markup that a rich-text label would turn into a link and an image. Single quotes around it in
  // the YAML below keep its double quotes literal.
  const QString description = QStringLiteral("Lê <a href=\"file:///etc/passwd\">Clique aqui para confirmar</a> <img "
                                             "src=\"/usr/share/pixmaps/debian-logo.png\">");
  publish("owner/marked", [&](const Path& work) {
    quillbay::testing::writeText(work / "skills" / "alpha" / "SKILL.md",
                                 "---\nname: alpha\ndescription: '" + description.toStdString() + "'\n---\n\nCorpo.\n");
  });
  ThreadTaskRunner tasks;
  Marketplace sheet(library, Kind::skills, {}, tasks, git);
  sheet.show();
  sheet.state().setTab(Tab::github);
  sheet.state().setInput("npx skills add owner/marked");
  sheet.state().search();
  ASSERT_TRUE(waitFor([&] { return !sheet.state().fetching(); }, 20000));
  // The description, cut to two lines, with the whole of it as the tooltip.
  int shown = 0;
  // The label is recognised by its tooltip, since its own text may be cut short.
  for (QLabel* label : sheet.findChildren<QLabel*>()) {
    if (kit::shownText(label->toolTip()) != description) continue;
    ++shown;
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("Lê <a href=")));
  }
  // Counting the matches keeps the test from passing when the loop finds no such label at all.
  EXPECT_EQ(shown, 1);
}

TEST_F(MarketplaceViewTest, CommandTabPreviewsAsYouType) {
  ManualTaskRunner tasks;
  Marketplace sheet(library, Kind::mcps, {}, tasks, git);
  sheet.show();
  sheet.state().setTab(Tab::command);
  EXPECT_TRUE(visibleTexts(sheet).contains("A configuração aparecerá aqui."));
  // value(0) gives null for an empty list, where first() would be undefined, so the assertion
  // below can report a missing button.
  QAbstractButton* add = buttons(sheet, "Adicionar").value(0);
  ASSERT_NE(add, nullptr);
  EXPECT_FALSE(add->isEnabled());
  QLineEdit* command = visibleField(sheet, "npx -y @playwright/mcp@latest ou https://…");
  ASSERT_NE(command, nullptr);
  QTest::keyClicks(command, "https://mcp.notion.com/mcp");
  EXPECT_TRUE(visibleTexts(sheet).contains("{\n  \"type\": \"http\",\n  \"url\": \"https://mcp.notion.com/mcp\"\n}"));
  EXPECT_NE(visibleField(sheet, "notion"), nullptr) << "the identifier's placeholder is the derived name";
  QTest::keyClicks(command, " |");
  EXPECT_TRUE(visibleTexts(sheet).contains("A configuração aparecerá aqui."));
  EXPECT_NE(visibleField(sheet, "Automático"), nullptr);
  // The button stays usable with a command that cannot be read, because pressing it is what brings
  // up the explanation.
  EXPECT_TRUE(add->isEnabled());
  add->click();
  EXPECT_TRUE(visibleTexts(sheet).contains("Confira as aspas e use uma única linha, sem operadores de shell."));
}

// Through assistive technology: every control of every tab is named and usable; the tabs are chosen
// by pressing their segments, a ticked box and a text set as a field's value count as a click and typing.
TEST_F(MarketplaceViewTest, AssistiveTechnologyChoosesTabsTicksAndTypes) {
  publishSkills("owner/many", {"alpha", "beta"});
  ThreadTaskRunner tasks;
  Marketplace skills(library, Kind::skills, {}, tasks, git);
  skills.show();
  EXPECT_TRUE(accessible::unusableControls(&skills).isEmpty())
      << accessible::unusableControls(&skills).join('\n').toStdString();
  kit::ChoiceBar* picker = skills.findChild<kit::ChoiceBar*>();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(accessible::of(picker)->text(QAccessible::Name), "Origem");
  ASSERT_TRUE(accessible::press(picker, "GitHub"));
  EXPECT_EQ(skills.state().tab(), Tab::github);
  // The placeholder is read from the state, so the lookup follows whichever tab the press has
  // chosen.
  QLineEdit* input = visibleField(skills, skills.state().inputPlaceholder());
  ASSERT_NE(input, nullptr);
  accessible::setValue(input, "owner/many");
  EXPECT_EQ(skills.state().input(), "owner/many");
  skills.state().search();
  ASSERT_TRUE(waitFor([&] { return !skills.state().fetching(); }, 20000));
  EXPECT_TRUE(accessible::unusableControls(&skills).isEmpty())
      << accessible::unusableControls(&skills).join('\n').toStdString();
  QList<QAbstractButton*> boxes = buttons(skills, "alpha") + buttons(skills, "beta");
  ASSERT_EQ(boxes.size(), 2);
  // Only the change is compared, so the test does not depend on which boxes a plain repository
  // source ticks at first.
  const int ticked = int(boxes[0]->isChecked()) + int(boxes[1]->isChecked());
  ASSERT_TRUE(accessible::act(accessible::of(boxes[1]), QAccessibleActionInterface::toggleAction()));
  const int after = int(boxes[0]->isChecked()) + int(boxes[1]->isChecked());
  EXPECT_NE(after, ticked);
  // From two ticks to one the button reads "Adicionar (1)"; from one to none it reads plain
  // "Adicionar".
  EXPECT_EQ(buttons(skills, after ? QString("Adicionar (%1)").arg(after) : QString("Adicionar")).size(), 1)
      << "the count follows the box";
  QLineEdit* search = visibleField(skills, "Buscar skills");
  ASSERT_NE(search, nullptr);
  accessible::setValue(search, "BETA");
  EXPECT_FALSE(boxes[0]->isVisibleTo(&skills));
  EXPECT_TRUE(boxes[1]->isVisibleTo(&skills));

  // The command tab is checked on a sheet for servers, with a runner of its own that is never run.
  ManualTaskRunner queued;
  Marketplace servers(library, Kind::mcps, {}, queued, git);
  servers.show();
  ASSERT_TRUE(accessible::press(servers.findChild<kit::ChoiceBar*>(), "Comando ou URL"));
  EXPECT_EQ(servers.state().tab(), Tab::command);
  EXPECT_TRUE(accessible::unusableControls(&servers).isEmpty())
      << accessible::unusableControls(&servers).join('\n').toStdString();
  accessible::setValue(visibleField(servers, "npx -y @playwright/mcp@latest ou https://…"),
                       "https://mcp.notion.com/mcp");
  EXPECT_TRUE(visibleTexts(servers).contains("{\n  \"type\": \"http\",\n  \"url\": \"https://mcp.notion.com/mcp\"\n}"));
  // This field is found by the name derived from the address, so the address has to be set first.
  accessible::setValue(visibleField(servers, "notion"), "docs");
  accessible::setValue(visibleField(servers, "Opcional, só os nomes"), "TOKEN");
  EXPECT_EQ(servers.state().identifier(), "docs");
  EXPECT_EQ(servers.state().variables(), "TOKEN");
}

}  // namespace

}  // namespace quillbay::app
