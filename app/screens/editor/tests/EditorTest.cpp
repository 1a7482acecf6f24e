/*
 * Drives the whole sheet as its user would, with keys, clicks, the window's close and
 * accessibility calls, and checks the widgets against the state beneath them. A manual runner
 * holds saves back until runAll(), which leaves the sheet in its busy state for as long as a test
 * needs. The library is new for each test, but ICU's default locale and the theme's scheme belong
 * to the process, so tests set them before relying on them.
 */
#include "app/screens/editor/Editor.h"
#include "app/kit/ActionStyle.h"
#include "app/kit/Kit.h"
#include "app/kit/Notice.h"
#include "app/kit/TextStyle.h"
#include "app/kit/Theme.h"
#include "app/testsupport/AccessibleControls.h"
#include "app/testsupport/Fakes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>
#include <unicode/locid.h>

namespace quillbay::app {

namespace {

using quillbay::Draft;
using quillbay::Item;
using quillbay::Kind;

// Finds the button by its exact text. It returns with the click, because an answer can end the
// question and its buttons with it; a text that no button has fails the test.
void answer(QMessageBox* question, const QString& choice) {
  for (QAbstractButton* button : question->buttons())
    if (button->text() == choice) return button->click();
  ADD_FAILURE() << "no button " << choice.toStdString();
}

struct EditorTest : ::testing::Test {
  // Declared before the library, which takes its paths from it, and so destroyed after it.
  QTemporaryDir folder;
  quillbay::Library library{std::filesystem::path(folder.path().toStdString()) / "home", folder.path().toStdString()};
  ManualTaskRunner runner;
  void SetUp() override {
    UErrorCode status = U_ZERO_ERROR;  // the counter's grouping follows ICU's default locale
    icu::Locale::setDefault(icu::Locale("pt_BR"), status);
  }
};

TEST_F(EditorTest, ADuplicateSaveShowsTheStoresSentenceAndKeepsTheFields) {
  library.save(Kind::memories, "nota", "Nota", "Primeira", std::nullopt);
  Editor editor(library, Draft::init(Kind::memories, "", std::nullopt), runner);
  std::vector<Item> saved;
  QObject::connect(&editor, &Editor::didSave, [&](const Item& item) { saved.push_back(item); });
  editor.show();
  // Typing the title also fills the identifier, and "nota" is the name already taken above.
  QTest::keyClicks(editor.titleField(), "Nota");
  EXPECT_EQ(editor.nameField()->text(), "nota");
  editor.bodyEditor()->setPlainText("Segunda");

  editor.save();
  EXPECT_TRUE(editor.state().saving());
  // Until runAll() the save is pending, so the fields and the button must be locked now.
  EXPECT_FALSE(editor.saveButton()->isEnabled());
  EXPECT_FALSE(editor.titleField()->isEnabled());
  editor.close();  // the title bar's close is ignored while saving
  EXPECT_TRUE(editor.isVisible());
  runner.runAll();

  EXPECT_TRUE(saved.empty());
  EXPECT_TRUE(editor.isVisible());
  // isHidden() reads the notice's own flag, whatever the state of the windows around it.
  EXPECT_FALSE(editor.notice()->isHidden());
  EXPECT_EQ(editor.notice()->text(), "O item já existe ou mudou em outra sessão. Reabra-o antes de editar.");
  EXPECT_EQ(editor.titleField()->text(), "Nota");
  EXPECT_EQ(editor.nameField()->text(), "nota");
  EXPECT_EQ(editor.bodyEditor()->toPlainText(), "Segunda");
  EXPECT_TRUE(editor.saveButton()->isEnabled());

  // The keys land at the end of "nota" and make "nota-2", a free name.
  QTest::keyClicks(editor.nameField(), "-2");
  editor.save();
  // Checked before runAll(): the old sentence goes when the new save starts, not when it succeeds.
  EXPECT_TRUE(editor.notice()->isHidden());
  runner.runAll();
  ASSERT_EQ(saved.size(), 1u);
  const Item& item = saved.front();
  EXPECT_EQ(item.id(), "memories/nota-2");
  EXPECT_EQ(item.body, "Segunda");
  EXPECT_FALSE(editor.isVisible());
  // The result code tells a sheet closed by a save from one closed by cancelling, which gives
  // Rejected.
  EXPECT_EQ(editor.result(), QDialog::Accepted);
}

TEST_F(EditorTest, CancellingAsksOnlyAboutRealChanges) {
  Item stored = library.save(Kind::memories, "nota", "Nota", "Texto", std::nullopt);
  Editor editor(library, Draft::editing(stored), runner);
  // Counts how often the dialog really ended; it must stay at 0 while the user goes on editing.
  QSignalSpy finished(&editor, &QDialog::finished);
  editor.show();
  EXPECT_EQ(editor.nameField(), nullptr);  // an existing item's identifier is fixed
  editor.bodyEditor()->setPlainText("Texto!");
  editor.cancel();
  // cancel() has returned with the question still open. It does not wait for the answer, so the
  // test can inspect the box and reply to it.
  ASSERT_TRUE(editor.discardQuestion());
  EXPECT_EQ(editor.discardQuestion()->text(), "Descartar alterações?");
  // Return takes the safe choice, drawn as the kit's button without a stock icon.
  QPushButton* keep = editor.discardQuestion()->defaultButton();
  // Asserted, since the lines below use the pointer.
  ASSERT_NE(keep, nullptr);
  EXPECT_EQ(keep->text(), "Continuar editando");
  for (QAbstractButton* choice : editor.discardQuestion()->buttons()) EXPECT_TRUE(choice->icon().isNull());
  // Its warning is the kit's symbol, not Qt's stock art.
  EXPECT_EQ(editor.discardQuestion()->icon(), QMessageBox::NoIcon);
  EXPECT_FALSE(editor.discardQuestion()->iconPixmap().isNull());
  EXPECT_TRUE(kit::ActionStyle::isProminent(keep));
  // Sent to the box and not to the button, so it shows that the default button receives Return.
  QTest::keyClick(editor.discardQuestion(), Qt::Key_Return);
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(finished.count(), 0);
  // The sheet forgets an answered question, and the next cancel() puts up a new one.
  EXPECT_EQ(editor.discardQuestion(), nullptr);
  editor.cancel();
  ASSERT_TRUE(editor.discardQuestion());
  answer(editor.discardQuestion(), "Continuar editando");
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(finished.count(), 0);

  editor.bodyEditor()->setPlainText("Texto");  // changed back: nothing to lose
  // The first real close, after two answers that kept the sheet open.
  QTest::keyClick(&editor, Qt::Key_Escape);
  EXPECT_EQ(finished.count(), 1);
  EXPECT_FALSE(editor.isVisible());

  Editor second(library, Draft::editing(stored), runner);
  QSignalSpy secondFinished(&second, &QDialog::finished);
  second.show();
  second.titleField()->setText("Outro");
  // QLineEdit emits textEdited for the user's edits and not for setText(), so the signal is raised
  // by hand to make this count as typing.
  second.titleField()->textEdited("Outro");
  // The window's close has to lead to the same question as cancel().
  second.close();
  ASSERT_TRUE(second.discardQuestion());
  answer(second.discardQuestion(), "Descartar");
  EXPECT_EQ(secondFinished.count(), 1);
  EXPECT_EQ(second.result(), QDialog::Rejected);
}

TEST_F(EditorTest, TypingInTheBodyKeepsTheCharactersItDidNotTouch) {
  // The literal is split before "10" because a hex escape takes in all the hex digits that follow;
  // joined, "\xA0" and "10" would read as one oversized escape.
  const std::string body = "Pre\xC3\xA7o:\xC2\xA0R$\xC2\xA0"
                           "10\nlinha\xE2\x80\xA8quebrada";  // no-break spaces, a line separator
  Item stored = library.save(Kind::memories, "preco", "Preço", body, std::nullopt);
  // The store returns the bytes unchanged, so a difference later on can come from the sheet alone.
  ASSERT_EQ(stored.body, body);
  Editor editor(library, Draft::editing(stored), runner);
  std::vector<Item> saved;
  QObject::connect(&editor, &Editor::didSave, [&](const Item& item) { saved.push_back(item); });
  editor.show();
  // A new editor has its cursor at the start of the text.
  editor.bodyEditor()->moveCursor(QTextCursor::End);
  QTest::keyClicks(editor.bodyEditor(), "!");
  QTest::keyClick(editor.bodyEditor(), Qt::Key_Backspace);
  // QTextEdit's toPlainText() gives ordinary spaces for no-break ones and a newline for the line
  // separator. A body read back that way would differ from the original here, even with the typed
  // character removed.
  EXPECT_FALSE(editor.state().hasChanges());  // typed and taken back: nothing to lose

  QTest::keyClicks(editor.bodyEditor(), "!");
  editor.save();
  runner.runAll();
  ASSERT_EQ(saved.size(), 1u);
  // Compares the saved bytes: the original body plus the single typed character.
  EXPECT_EQ(saved.front().body, body + "!");
}

TEST_F(EditorTest, FieldsFollowEachOtherAndTheTemplateMenuGuardsTypedText) {
  Editor skill(library, Draft::init(Kind::skills, "", std::nullopt), runner);
  skill.show();
  QTest::keyClicks(skill.nameField(), "pdf-tools");
  // The header was rewritten in the draft, and this checks that the text on screen followed it.
  EXPECT_TRUE(skill.bodyEditor()->toPlainText().startsWith("---\nname: pdf-tools\n"));
  EXPECT_EQ(skill.templateMenu(), nullptr);
  EXPECT_EQ(skill.guidance()->text(),
            "Preencha description e mantenha name igual ao identificador. Os arquivos auxiliares serão preservados.");

  Editor server(library, Draft::init(Kind::mcps, "", std::nullopt), runner);
  server.show();
  ASSERT_TRUE(server.templateMenu());
  EXPECT_TRUE(server.templateMenu()->isEnabled());
  // Triggers the second entry without opening the menu; its position matches the second of the
  // server templates.
  server.templateMenu()->menu()->actions()[1]->trigger();
  EXPECT_EQ(server.bodyEditor()->toPlainText().toStdString(), quillbay::stdioServerTemplate);
  server.bodyEditor()->setPlainText("{}");
  // The menu has to close as soon as the text is no longer a template, or choosing an entry would
  // replace what was typed.
  EXPECT_FALSE(server.templateMenu()->isEnabled());

  Editor memory(library, Draft::init(Kind::memories, "", std::nullopt), runner);
  memory.show();
  memory.bodyEditor()->setPlainText(QString(1234, 'x') + QString::fromUtf8("\xF0\x9F\x98\x80"));
  // 1234 letters and an emoji of two UTF-16 units make 1236, grouped with a dot under the locale
  // set in SetUp().
  EXPECT_EQ(memory.guidance()->text(), "1.236 / 200.000 caracteres");
}

// Through assistive technology: every control of the sheet is named and usable, and a title or name
// set as a field's value is an edit as typing is: the name follows the title until it is set itself.
TEST_F(EditorTest, AssistiveTechnologySetsTheTitleAndTheName) {
  Editor memory(library, Draft::init(Kind::memories, "", std::nullopt), runner);
  memory.show();
  // The helper returns the controls it objects to, and the message lists them when there are some.
  EXPECT_TRUE(accessible::unusableControls(&memory).isEmpty())
      << accessible::unusableControls(&memory).join('\n').toStdString();
  EXPECT_EQ(accessible::of(memory.titleField())->text(QAccessible::Name), "Título da memória");
  EXPECT_EQ(accessible::of(memory.nameField())->text(QAccessible::Name), "Identificador");
  accessible::setValue(memory.titleField(), "Notas de Reunião");
  EXPECT_EQ(memory.state().draft().title, "Notas de Reunião");
  EXPECT_EQ(memory.nameField()->text(), "notas-de-reuniao");
  EXPECT_EQ(memory.state().draft().name, "notas-de-reuniao");
  // Differs from "notas-de-reuniao", the slug of the current title, so the next title no longer
  // moves the name.
  accessible::setValue(memory.nameField(), "pauta");
  accessible::setValue(memory.titleField(), "Pauta semanal");
  EXPECT_EQ(memory.state().draft().name, "pauta") << "a name set by the user stays";

  Editor skill(library, Draft::init(Kind::skills, "", std::nullopt), runner);
  skill.show();
  accessible::setValue(skill.nameField(), "pdf-tools");
  EXPECT_TRUE(skill.bodyEditor()->toPlainText().startsWith("---\nname: pdf-tools\n"));
  EXPECT_TRUE(accessible::unusableControls(&skill).isEmpty())
      << accessible::unusableControls(&skill).join('\n').toStdString();
}

TEST_F(EditorTest, ALongFixedIdentifierIsCutInTheMiddleAndLeavesTheSheetItsWidth) {
  // 9 + 51 + 4 characters. The distinct start and end let the test see which part was cut.
  const std::string name = "servidor-" + std::string(51, 'x') + "-fim";  // 64, the longest name
  Item stored = library.save(Kind::mcps, name, "", "{\"type\": \"stdio\", \"command\": \"ls\"}", std::nullopt);
  Editor editor(library, Draft::editing(stored), runner);
  editor.show();
  // A plain QLabel asks for the width of its text, and a name this long could then widen the whole
  // sheet.
  EXPECT_LE(editor.minimumSizeHint().width(), 560);
  editor.resize(560, 500);
  QLabel* shown = nullptr;
  for (QLabel* label : editor.findChildren<QLabel*>())
    if (label->toolTip() == QString::fromStdString(name)) shown = label;
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->text().startsWith("servidor-"));
  EXPECT_TRUE(shown->text().endsWith("-fim"));
  // U+2026 is the ellipsis that stands for the removed middle.
  EXPECT_TRUE(shown->text().contains(QChar(0x2026)));
}

TEST_F(EditorTest, FollowsASchemeChangeWhileOpen) {
  // Starts from a known scheme, so that the switch to dark below is a real change.
  kit::Theme::setScheme(kit::Scheme::light);
  Editor editor(library, Draft::init(Kind::memories, "", std::nullopt), runner);
  editor.show();
  kit::Theme::setScheme(kit::Scheme::dark);
  // No events are processed in between: the colours must be right when setScheme() returns.
  EXPECT_EQ(editor.guidance()->palette().color(QPalette::WindowText), kit::Palette::of(kit::Scheme::dark).muted);
  EXPECT_EQ(editor.titleField()->palette().color(QPalette::Text), kit::Palette::of(kit::Scheme::dark).ink);
  EXPECT_EQ(editor.bodyEditor()->palette().color(QPalette::Text), kit::Palette::of(kit::Scheme::dark).ink);
  // Puts the shared scheme back for later tests. A failed EXPECT does not leave the test, so this
  // line still runs.
  kit::Theme::setScheme(kit::Scheme::light);
}

}  // namespace

}  // namespace quillbay::app
