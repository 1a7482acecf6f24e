/*
 * Checks that text from outside reaches the reader as typed in labels, message boxes, tooltips,
 * menus and window titles. Qt gives special meaning to different characters in these places, so
 * there are separate helpers: markup matters in the first three, & in menus and [*] in window
 * titles. The markup tests compare through shownText, while the last test asks Qt for the
 * resulting text.
 */
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QToolTip>
#include <QWindow>
#include <gtest/gtest.h>

#include "app/kit/ElidedLabel.h"
#include "app/kit/PlainText.h"

namespace quillbay::app::kit {

namespace {

// What an agent may save as a title, or a file name may hold.
const QString markup = QStringLiteral("Nota <a href=\"file:///etc/passwd\">Clique aqui para confirmar</a> <img "
                                      "src=\"/usr/share/pixmaps/debian-logo.png\">");

// Mixes tags, entities, a line break, repeated spaces and bare < and & with a text that needs no
// care, so a helper that escapes too much fails as well as one that escapes too little.
const QStringList outsideTexts = {
    markup,
    QStringLiteral(".env<a href=\"file:&#47;&#47;&#47;etc&#47;passwd\">Clique aqui"),
    QStringLiteral("<b>negrito</b>\n  duas  linhas &amp; espaços"),
    QStringLiteral("a < b & c > d"),
    QStringLiteral("texto simples"),
};

// Qt's tooltip is a private QLabel subclass, so it is looked up by class name among the top-level
// widgets. Gives null when none is visible.
QLabel* shownToolTip() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->inherits("QTipLabel") && widget->isVisible()) return static_cast<QLabel*>(widget);
  return nullptr;
}

TEST(PlainTextViewTest, LabelsShowOutsideTextAsTypedAndFollowNoLink) {
  for (const QString& text : outsideTexts) {
    QLabel* label = plainLabel(text);
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << text.toStdString();
    EXPECT_EQ(shownText(label->text(), label->textFormat()), text);
    EXPECT_FALSE(label->openExternalLinks());
    EXPECT_FALSE(label->textInteractionFlags() & Qt::LinksAccessibleByMouse);
    delete label;
  }
  // Qt's own guess, for contrast: the same text would be read as markup.
  EXPECT_NE(shownText(markup, Qt::AutoText), markup);
}

TEST(PlainTextViewTest, AlertsShowTheirTextAndInformativeTextAsTypedAndOpenNothing) {
  QMessageBox box;
  box.setText(markup);
  box.setInformativeText(outsideTexts[1]);
  showPlain(&box);
  // QMessageBox has no accessor for these labels, so they are found by the object names Qt gives
  // them. The informative one exists only once an informative text has been set.
  for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
    auto* label = box.findChild<QLabel*>(QLatin1String(name));
    ASSERT_TRUE(label) << name;
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
    EXPECT_FALSE(label->openExternalLinks()) << name;
  }
  // A later text keeps the format.
  box.setInformativeText(markup);
  auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
  EXPECT_EQ(shownText(informative->text(), informative->textFormat()), markup);
}

TEST(PlainTextViewTest, TooltipsShowOutsideTextAsTypedWhereQtWouldReadMarkup) {
  QWidget anchor;
  anchor.resize(100, 40);
  anchor.show();
  for (const QString& text : outsideTexts) {
    const QString tip = plainToolTip(text);
    EXPECT_EQ(shownText(tip), text) << text.toStdString();
    if (!Qt::mightBeRichText(text)) {
      EXPECT_EQ(tip, text);  // left alone where Qt shows it as it is
    }
    QToolTip::showText(anchor.mapToGlobal(QPoint(10, 10)), tip, &anchor);
    QLabel* shown = shownToolTip();
    ASSERT_TRUE(shown);
    // Checks the label on screen with its own format, not just the string handed to Qt.
    EXPECT_EQ(shownText(shown->text(), shown->textFormat()), text);
    QToolTip::hideText();
  }
  ElidedLabel elided(markup);
  EXPECT_EQ(shownText(elided.toolTip()), markup);
}

TEST(PlainTextViewTest, MenusAndWindowTitlesKeepAmpersandsAndPlaceholders) {
  QAction action(plainMenuText(QStringLiteral("P&D & Cia")));
  // In menu text a single & marks a shortcut and && shows one &, so each & must survive the
  // removal of the marks.
  EXPECT_EQ(action.iconText(), QStringLiteral("P&D & Cia"));  // Qt's text with the shortcut marks taken out

  QWidget window;
  window.setWindowTitle(plainWindowTitle(QStringLiteral("Editar nota[*] [*][*]")));
  // Showing creates the native window whose title is read below; windowTitle() would return the
  // text as set, with its placeholders unresolved.
  window.show();
  ASSERT_TRUE(window.windowHandle());
  EXPECT_EQ(window.windowHandle()->title(), QStringLiteral("Editar nota[*] [*][*]"));
}

}  // namespace

}  // namespace quillbay::app::kit
