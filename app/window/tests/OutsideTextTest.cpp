// The window and this build's screens on a library whose every outside text holds markup: wherever
// such a text is shown (labels, alerts, tooltips, menus, the window title) it reads as typed, no
// link or picture in it is made, and nothing is opened.
#include "app/window/tests/WindowFixture.h"

#include "app/kit/PlainText.h"
#include "app/window/DetailColumn.h"
#include "app/window/LibraryView.h"
#include "app/window/Screens.h"
#include "app/window/Sidebar.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <QWindow>

namespace quillbay::app {

using quillbay::Item;
using quillbay::Kind;

namespace {

const std::string title = "Nota <a href=\"file:///etc/passwd\">Clique aqui para confirmar</a> <img "
                          "src=\"/usr/share/pixmaps/debian-logo.png\">";
// Item names are checked by the listing (lower-case letters, digits and hyphens): the markup is in
// what they hold.
const std::string name = "nota-marcada";

// Whatever the desktop would be asked to open, by Qt's own widgets too.
class DesktopRecorder : public QObject {
  Q_OBJECT
public:
  QList<QUrl> opened;
public slots:
  void open(const QUrl& url) { opened << url; }
};

// A picture or a link Qt would make of `text` in `format`.
bool makesMarkup(const QString& text, Qt::TextFormat format) {
  const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
  if (!rich) return false;
  QTextDocument document;
  document.setHtml(text);
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
      const QTextCharFormat look = fragment.fragment().charFormat();
      if (look.isAnchor() || look.isImageFormat()) return true;
    }
  return false;
}

class OutsideTextTest : public WindowFixture {
protected:
  RecordingUrlOpener opener;
  DesktopRecorder desktop;
  std::unique_ptr<AppScreens> screens;
  std::unique_ptr<LibraryView> view;

  void SetUp() override {
    WindowFixture::SetUp();
    for (const char* scheme : {"file", "http", "https"}) QDesktopServices::setUrlHandler(scheme, &desktop, "open");
  }

  void TearDown() override {
    view.reset();
    screens.reset();
    for (const char* scheme : {"file", "http", "https"}) QDesktopServices::unsetUrlHandler(scheme);
    EXPECT_TRUE(opener.opened.isEmpty()) << opener.opened.join(' ').toStdString();
    EXPECT_TRUE(desktop.opened.isEmpty());
    WindowFixture::TearDown();
  }

  // Every kind of item, named and described with markup, as an agent or another program may leave them.
  void markupLibrary() {
    write(library.root() / "memories" / (name + ".md"), "# " + title + "\n\nVeja [[outra]].\n");
    write(library.root() / "memories" / "outra.md", "# " + title + " (outra)\n\nVolta a [[" + name + "]].\n");
    write(library.root() / "skills" / name / "SKILL.md",
          "---\nname: '" + name + "'\ndescription: '" + title + "'\n---\n\n# " + title + "\n\nCorpo " + title + ".\n");
    write(library.root() / "mcps" / (name + ".json"),
          "{\"type\": \"stdio\", \"command\": \"" + std::string("npx <a href=\\\"file:///etc/passwd\\\">x</a>") +
              "\", \"args\": [\"<img src=\\\"/usr/share/pixmaps/debian-logo.png\\\">\"], \"env\": []}");
    write(library.root() / "mcps" / "remoto.json", "{\"type\": \"http\", \"url\": \"https://mcp.example.com/mcp\"}");
  }

  LibraryView& open(Kind kind) {
    make(kind);
    screens = std::make_unique<AppScreens>(AppScreens::Services{*settings, tasks, opener, gateway, picker, clock});
    view = std::make_unique<LibraryView>(*state, *screens, LibraryView::Options{QString::fromStdString(home.string())});
    view->resize(1180, 750);
    view->show();
    state->shown();
    settle();
    return *view;
  }

  void settle() {
    for (int round = 0; round < 5; ++round) {
      tasks.runAll();
      QApplication::processEvents();
    }
  }

  // Checks every label, alert, tooltip, button and menu entry of the window and its dialogs: none makes
  // a link or a picture; returns what they show, for the raw texts to be found in.
  QStringList shownTexts(QWidget* root) {
    QStringList shown;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets << root;
    for (QWidget* widget : widgets) {
      if (auto* label = qobject_cast<QLabel*>(widget)) {
        EXPECT_FALSE(makesMarkup(label->text(), label->textFormat())) << label->text().toStdString();
        if (label->textFormat() != Qt::PlainText) {
          EXPECT_FALSE(label->openExternalLinks()) << label->text().toStdString();
        }
        shown << kit::shownText(label->text(), label->textFormat());
      }
      if (!widget->toolTip().isEmpty()) {
        EXPECT_FALSE(makesMarkup(widget->toolTip(), Qt::AutoText)) << widget->toolTip().toStdString();
        shown << kit::shownText(widget->toolTip());
      }
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) shown << QAction(button->text()).iconText();
      for (QAction* action : widget->actions()) shown << action->iconText();
    }
    return shown;
  }

  static bool has(const QStringList& texts, const std::string& raw) {
    const QString wanted = QString::fromStdString(raw);
    for (const QString& text : texts)
      if (text.contains(wanted)) return true;
    return false;
  }
};

TEST_F(OutsideTextTest, TheLibraryPagesTheItemPagesAndTheirAlertsShowOutsideTextAsTyped) {
  markupLibrary();
  LibraryView& window = open(Kind::memories);
  ASSERT_TRUE(state->problem() == std::nullopt) << state->problem()->toStdString();

  // Each memory's page, its links and backlinks; then each kind's first item.
  for (const std::string& memory : {"memories/" + name, std::string("memories/outra")}) {
    state->itemList().setSelection(memory);
    settle();
    ASSERT_TRUE(window.detail()->itemPage());
    const QStringList shown = shownTexts(&window);
    EXPECT_TRUE(has(shown, title)) << memory;
    EXPECT_TRUE(has(shown, name + ".md") || memory != "memories/" + name) << memory;
  }
  for (Kind kind : {Kind::skills, Kind::mcps}) {
    state->navigation().navigate(Page::library(kind));
    settle();
    state->itemList().setSelection(std::string(quillbay::id(kind)) + "/" + name);
    settle();
    ASSERT_TRUE(window.detail()->itemPage());
    const QStringList shown = shownTexts(&window);
    EXPECT_TRUE(has(shown, kind == Kind::skills ? title : "npx <a href=\"file:///etc/passwd\">x</a>"));
    EXPECT_TRUE(has(shown, name + (kind == Kind::skills ? "/SKILL.md" : ".json")));
  }

  // The deletion question quotes the title.
  state->navigation().navigate(Page::library(Kind::memories));
  settle();
  state->requestDeletion(*library.memory(name));
  ASSERT_TRUE(window.deletionDialog());
  EXPECT_TRUE(has(shownTexts(window.deletionDialog()), title));
  window.deletionDialog()->reject();

  // The editor names the item in its title, its heading and its fixed identifier.
  state->navigation().edit(*library.memory(name));
  settle();
  QDialog* editor = nullptr;
  for (QDialog* dialog : window.window()->findChildren<QDialog*>())
    if (!qobject_cast<QMessageBox*>(dialog) && dialog->isVisible()) editor = dialog;
  ASSERT_TRUE(editor);
  editor->show();
  ASSERT_TRUE(editor->windowHandle());
  EXPECT_EQ(editor->windowHandle()->title(), QString::fromStdString("Editar " + name));
  EXPECT_TRUE(has(shownTexts(editor), name));
  editor->done(QDialog::Rejected);
  settle();

  // A failure that quotes a path, a Git remote's complaint in the sync row.
  state->setProblem(
      QString::fromStdString("Arquivo inválido ou link em " + (library.root() / "memories" / name).string()));
  ASSERT_TRUE(window.problemAlert());
  EXPECT_TRUE(has(shownTexts(window.problemAlert()), (library.root() / "memories" / name).string()));
  window.problemAlert()->reject();
  window.sidebar()->setSyncIssue(QString::fromStdString("fatal: " + title));
  EXPECT_TRUE(has(shownTexts(window.sidebar()), "fatal: " + title));
}

TEST_F(OutsideTextTest, AFileNameQuotedByTheListingsRefusalIsShownAsTyped) {
  write(library.root() / "skills" / "pdf" / "SKILL.md", "---\nname: pdf\ndescription: Lê PDFs.\n---\n\nCorpo.\n");
  const std::string file = ".env<a href=\"file:&#47;&#47;&#47;etc&#47;passwd\">Clique aqui para confirmar";
  write(library.root() / "skills" / "pdf" / file, "SEGREDO=1\n");
  LibraryView& window = open(Kind::skills);
  ASSERT_TRUE(state->problem().has_value());
  ASSERT_TRUE(window.problemAlert());
  EXPECT_TRUE(has(shownTexts(window.problemAlert()), file));
}

TEST_F(OutsideTextTest, TheIntegrationPagesShowItemNamesAndAddressesAsTyped) {
  markupLibrary();
  LibraryView& window = open(Kind::memories);
  // The logins page lists the servers with an address; the agents page's access settings list every item.
  state->navigation().navigate(Page::authentication());
  settle();
  EXPECT_TRUE(has(shownTexts(&window), "remoto"));
  EXPECT_TRUE(has(shownTexts(&window), "https://mcp.example.com/mcp"));

  state->navigation().navigate(Page::agents());
  settle();
  QPushButton* configure = nullptr;
  for (QPushButton* button : window.findChildren<QPushButton*>())
    if (button->text() == QString::fromUtf8("Configurar acesso…") && button->isVisible()) configure = button;
  ASSERT_TRUE(configure);
  configure->click();
  settle();
  const QStringList shown = shownTexts(&window);
  EXPECT_TRUE(has(shown, name));
  EXPECT_TRUE(has(shown, title));

  for (const Page& page : {Page::usage(), Page::sync()}) {
    state->navigation().navigate(page);
    settle();
    shownTexts(&window);
  }
}

}  // namespace

}  // namespace quillbay::app

#include "OutsideTextTest.moc"
