// The window as the X server shows it, against a full repaint of the same window. A fresh render
// (QWidget::grab) paints everything again, so it cannot see paint left behind on screen; reading
// the screen (QScreen::grabWindow) can.
#include "app/kit/ChoiceBar.h"
#include "app/kit/Notice.h"
#include "app/kit/Palette.h"
#include "app/kit/Theme.h"
#include "app/kit/Veil.h"
#include "app/support/Settings.h"
#include "app/window/DetailColumn.h"
#include "app/window/LibraryView.h"
#include "app/window/LibraryViewState.h"
#include "app/window/LibraryWindow.h"
#include "app/window/Sidebar.h"
#include "core/library/Library.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <memory>

namespace quillbay::app {

using quillbay::Kind;

namespace {

class ScreenPaintTest : public ::testing::Test {
protected:
  QTemporaryDir temp;
  QString user;
  std::unique_ptr<Settings> settings;

  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    user = temp.path() + "/user";
    QDir().mkpath(user);
    qputenv("HOME", user.toUtf8());
    qputenv("XDG_CONFIG_HOME", (user + "/.config").toUtf8());
    qputenv("QUILLBAY_HOME", (user + "/.quillbay").toUtf8());
    settings = std::make_unique<Settings>();
  }

  void TearDown() override {
    qunsetenv("QUILLBAY_HOME");
    kit::Theme::setScheme(kit::Scheme::light);
  }

  quillbay::Library library() const {
    return quillbay::Library(std::filesystem::path(user.toStdString()) / ".quillbay", user.toStdString());
  }

  // Linked memories (the item page's two link sections), skills with a table and code, servers.
  static void fill(const quillbay::Library& library) {
    library.save(
        Kind::memories, "checklist-de-deploy", "Checklist de deploy",
        "Antes de cada deploy veja [[decisoes-da-api]] e [[revisao-de-codigo]].\n\n- Testes verdes\n- Rollback escrito",
        std::nullopt);
    library.save(Kind::memories, "decisoes-da-api", "Decisões da API",
                 "Rotas no plural, datas em ISO 8601. Veja [[checklist-de-deploy]].", std::nullopt);
    library.save(Kind::memories, "revisao-de-codigo", "Revisão de código",
                 "Todo PR precisa de uma revisão aprovada; mudanças de arquitetura pedem uma conversa antes.",
                 std::nullopt);
    library.save(Kind::skills, "code-review", "code-review",
                 "---\nname: code-review\ndescription: Revisa mudanças de código.\n---\n\n# Code review\n\n"
                 "1. Leia o diff.\n\n```sh\ngit diff main...HEAD\n```\n",
                 std::nullopt);
    library.save(
        Kind::skills, "pdf", "pdf",
        "---\nname: pdf\ndescription: Extrai texto de PDF.\n---\n\n# PDF\n\n| Ferramenta | Uso |\n| --- | --- |\n"
        "| pdftotext | texto |\n",
        std::nullopt);
    library.save(Kind::mcps, "filesystem", "filesystem",
                 "{\"type\": \"stdio\", \"command\": \"npx\", \"args\": [\"-y\", \"server-filesystem\"]}",
                 std::nullopt);
    library.save(Kind::mcps, "linear", "linear", "{\"type\": \"http\", \"url\": \"https://mcp.linear.app/mcp\"}",
                 std::nullopt);
  }

  static QImage screen(QWidget& window) {
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  }

  static QImage repaint(QWidget& window) { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }

  static long long differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    long long count = 0;
    for (int y = 0; y < a.height(); ++y) {
      const auto* left = reinterpret_cast<const QRgb*>(a.constScanLine(y));
      const auto* right = reinterpret_cast<const QRgb*>(b.constScanLine(y));
      for (int x = 0; x < a.width(); ++x) count += left[x] != right[x];
    }
    return count;
  }

  // Waits for the fade to end and for the screen to hold still (a worker's result or a spinner
  // may still change it), then compares it with a full repaint. Empty when they agree.
  QString compareAfterFade(LibraryWindow& window, const QString& step) {
    const kit::Veil* fade = window.view().pageFade();
    if (!QTest::qWaitFor([&] { return !fade->running(); }, 5000)) return step + ": the fade never ended";
    return compareShown(window, step);
  }

  // The same for any window on screen (a sheet is a window of its own).
  static QString compareShown(QWidget& window, const QString& step) {
    long long last = -1;
    QImage shown, drawn;
    for (int attempt = 0; attempt < 40; ++attempt) {
      QApplication::processEvents();
      QTest::qWait(10);
      shown = screen(window);
      drawn = repaint(window);
      const QImage again = screen(window);
      if (again != shown) continue;  // still changing
      last = differing(shown, drawn);
      if (last == 0) return {};
    }
    if (last < 0) return step + ": the screen never held still";
    const QString base = QDir::temp().filePath("quillbay-screen-paint-" + QString(step).replace(' ', '-'));
    shown.save(base + "-screen.png");
    drawn.save(base + "-repaint.png");
    return QString("%1: %2 pixels on screen differ from a full repaint (%3-screen.png, -repaint.png)")
        .arg(step)
        .arg(last)
        .arg(base);
  }

  static void open(LibraryWindow& window) {
    window.resize(1180, 750);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.state().itemList().initialized(); }, 10000));
  }

  // Each page reached from a library page and from an integration page, through the sidebar.
  void walk(LibraryWindow& window, const QString& look, QStringList& faults) {
    const Page memories = Page::library(Kind::memories), skills = Page::library(Kind::skills),
               servers = Page::library(Kind::mcps), usage = Page::usage(), logins = Page::authentication(),
               agents = Page::agents(), sync = Page::sync();
    const Page pages[] = {skills, servers, usage,  logins,  agents,  sync,     memories, sync,
                          usage,  skills,  agents, logins,  servers, memories, logins,   sync,
                          skills, usage,   agents, servers, sync,    memories};
    int step = 0;
    for (const Page& page : pages) {
      window.view().sidebar()->row(page)->click();
      ASSERT_EQ(window.state().navigation().page(), page);
      const QString fault = compareAfterFade(window, QString("%1 %2 %3").arg(look).arg(step++).arg(page.title()));
      if (!fault.isEmpty()) faults << fault;
    }
  }
};

// Every page after every other kind of page, in both appearances; then the item page's two forms.
TEST_F(ScreenPaintTest, EveryPageChangeLeavesOnScreenWhatAFullRepaintDraws) {
  fill(library());
  LibraryWindow window(*settings, kit::Appearance::light);
  open(window);
  QStringList faults;
  for (kit::Scheme scheme : {kit::Scheme::light, kit::Scheme::dark}) {
    kit::Theme::setScheme(scheme);
    const QString look = scheme == kit::Scheme::light ? "light" : "dark";
    walk(window, look, faults);
    // The item page's own fade between its reading form and the raw file, and back.
    for (const Page& page : {Page::library(Kind::memories), Page::library(Kind::skills)}) {
      window.view().sidebar()->row(page)->click();
      if (QString fault = compareAfterFade(window, look + " " + page.title()); !fault.isEmpty()) faults << fault;
      QWidget* itemPage = window.view().detail()->itemPage();
      ASSERT_NE(itemPage, nullptr);
      auto* forms = itemPage->findChild<kit::ChoiceBar*>();
      ASSERT_NE(forms, nullptr);
      for (const char* form : {"raw", "reading"}) {
        const int x = std::string(form) == "raw" ? forms->width() * 3 / 4 : forms->width() / 4;
        const QVariant before = forms->selection();
        QTest::mouseClick(forms, Qt::LeftButton, {}, QPoint(x, forms->height() / 2));
        EXPECT_NE(forms->selection(), before) << form;
        const QString fault = compareAfterFade(window, QString("%1 %2 %3").arg(look, page.title(), form));
        if (!fault.isEmpty()) faults << fault;
      }
    }
  }
  EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
}

// An empty library: every kind shows its empty state, which comes in with a fade of its own.
TEST_F(ScreenPaintTest, EmptyStatesLeaveOnScreenWhatAFullRepaintDraws) {
  LibraryWindow window(*settings, kit::Appearance::light);
  open(window);
  QStringList faults;
  for (kit::Scheme scheme : {kit::Scheme::light, kit::Scheme::dark}) {
    kit::Theme::setScheme(scheme);
    walk(window, scheme == kit::Scheme::light ? "empty light" : "empty dark", faults);
  }
  EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
}

// The fades inside the pages: the agents page moving to an agent's access settings and back, the
// usage page moving to its analysis.
TEST_F(ScreenPaintTest, FadesInsideThePagesLeaveOnScreenWhatAFullRepaintDraws) {
  fill(library());
  LibraryWindow window(*settings, kit::Appearance::light);
  open(window);
  auto press = [&](const QString& text) {
    for (QPushButton* button : window.findChildren<QPushButton*>())
      if (button->text() == text && button->isVisible() && !window.view().sidebar()->isAncestorOf(button))
        return button->click(), true;
    return false;
  };
  QStringList faults;
  auto check = [&](const QString& step) {
    if (QString fault = compareAfterFade(window, step); !fault.isEmpty()) faults << fault;
  };
  for (kit::Scheme scheme : {kit::Scheme::light, kit::Scheme::dark}) {
    kit::Theme::setScheme(scheme);
    const QString look = scheme == kit::Scheme::light ? "light" : "dark";
    window.view().sidebar()->row(Page::agents())->click();
    check(look + " agents");
    ASSERT_TRUE(QTest::qWaitFor([&] { return press(QString::fromUtf8("Configurar acesso…")); }, 5000));
    check(look + " access");
    // The access settings' way back, once their load has landed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return press("Agentes"); }, 5000));
    check(look + " agents again");
    window.view().sidebar()->row(Page::usage())->click();
    check(look + " usage");
    ASSERT_TRUE(QTest::qWaitFor([&] { return press("Analisar uso") || press("Atualizar"); }, 5000));
    check(look + " usage analysed");
  }
  EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
}

// The sheets: the editor showing a refused save's notice, the import sheet on each of its tabs.
TEST_F(ScreenPaintTest, SheetsLeaveOnScreenWhatAFullRepaintDraws) {
  fill(library());
  LibraryWindow window(*settings, kit::Appearance::light);
  open(window);
  QStringList faults;
  auto check = [&](QWidget* sheet, const QString& step) {
    if (!sheet) return faults << step + ": no sheet", void();
    if (!QTest::qWaitForWindowExposed(sheet)) return faults << step + ": the sheet never showed", void();
    if (QString fault = compareShown(*sheet, step); !fault.isEmpty()) faults << fault;
  };
  auto press = [](QWidget* root, const QString& text) {
    for (QPushButton* button : root->findChildren<QPushButton*>())
      if (button->text() == text && button->isVisible()) return button->click(), true;
    return false;
  };
  for (kit::Scheme scheme : {kit::Scheme::light, kit::Scheme::dark}) {
    kit::Theme::setScheme(scheme);
    const QString look = scheme == kit::Scheme::light ? "light" : "dark";
    window.view().sidebar()->row(Page::library(Kind::memories))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.state().itemList().items().empty(); }, 5000));
    quillbay::Item item;
    for (const quillbay::Item& candidate : window.state().itemList().items())
      if (candidate.name == "revisao-de-codigo") item = candidate;
    window.state().navigation().edit(item);
    QDialog* editor = window.view().sheet();
    check(editor, look + " editor");
    ASSERT_NE(editor, nullptr);
    editor->findChild<QTextEdit*>()->setPlainText("Outro texto.");
    // Changed meanwhile by another program: the save is refused with a notice that fades in.
    library().save(Kind::memories, "revisao-de-codigo", "Revisão de código", "Mudou lá fora " + look.toStdString(),
                   item.version);
    ASSERT_TRUE(press(editor, "Salvar"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          auto* notice = editor->findChild<kit::Notice*>();
          return notice && notice->isVisible();
        },
        5000));
    check(editor, look + " editor refused");
    editor->done(QDialog::Rejected);
    QApplication::processEvents();

    window.view().sidebar()->row(Page::library(Kind::skills))->click();
    QTest::qWait(50);
    window.state().navigation().add();
    QDialog* import = window.view().sheet();
    check(import, look + " import");
    ASSERT_NE(import, nullptr);
    auto* tabs = import->findChild<kit::ChoiceBar*>();
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(tabs->width() * 3 / 4, tabs->height() / 2));
    check(import, look + " import GitHub");
    import->done(QDialog::Rejected);
    QApplication::processEvents();
  }
  EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
}

}  // namespace

}  // namespace quillbay::app
