/*
 * Runs the shell window and the application object with real Qt widgets, then reads back sizes,
 * titles, actions, theme and palette. The window tests pass a bare widget as content and an update
 * layer that is either switched off or backed by a fake updater, whose log shows what the menu
 * asked for. The application tests start from stored settings, then change the choice, the setting
 * or the desktop's preference and expect the theme to follow at once. Settings, the desktop
 * settings and the theme outlive a single test, so what a test stores there can reach the next
 * one.
 */
#include "app/shell/ShellWindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include "app/kit/DesktopSettings.h"
#include "app/kit/Theme.h"
#include "app/shell/QuillbayApp.h"
#include "app/shell/tests/FakeUpdater.h"
#include "app/support/Settings.h"

namespace quillbay::app {

namespace {

TEST(ShellWindowTest, NameSizeMinimumAndTitleFromTheContent) {
  AppUpdates updates(false);
  auto* content = new QWidget;
  content->setWindowTitle("Memórias");
  ShellWindow window(updates, content);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.objectName(), "library");
  EXPECT_EQ(window.size(), QSize(1180, 750));
  EXPECT_EQ(window.windowTitle(), "Memórias");
  content->setWindowTitle("Skills");
  EXPECT_EQ(window.windowTitle(), "Skills");
  // Asks for less than the minimum: 400x300 comes out as 960x555, because the window's minimum
  // bounds the resize.
  window.resize(400, 300);
  QApplication::processEvents();
  EXPECT_EQ(window.size(), QSize(960, 555));
  EXPECT_EQ(window.locale().name(), "pt_BR");
  EXPECT_EQ(window.menuWidget(), nullptr) << "no update menu without a controller";
  EXPECT_EQ(window.content(), content);
  // The window is searched for the shortcut itself; one match among its actions is enough,
  // whatever its text or position.
  bool quits = false;
  for (QAction* action : window.actions()) quits |= action->shortcut() == QKeySequence("Ctrl+Q");
  EXPECT_TRUE(quits);
}

TEST(ShellWindowTest, UpdateMenuFollowsTheLayer) {
  QStringList log;
  FakeUpdater* fake = nullptr;
  // The update layer owns the fake and the test keeps a plain pointer to it, valid only while
  // updates lives. The log is declared before updates because the fake writes to it.
  AppUpdates updates(true, [&](UpdateUserDriver& driver) {
    auto updater = std::make_unique<FakeUpdater>(driver, log);
    fake = updater.get();
    return updater;
  });
  ShellWindow window(updates, new QWidget);
  ASSERT_NE(window.checkForUpdatesAction(), nullptr);
  QMenu* menu = window.menuBar()->findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), "Quillbay");
  QList<QAction*> items = menu->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), "Buscar atualizações…");
  EXPECT_EQ(items[1]->text(), "Buscar atualizações automaticamente");

  EXPECT_TRUE(items[0]->isEnabled());
  fake->reportCanCheck(false);
  EXPECT_FALSE(items[0]->isEnabled());
  fake->reportCanCheck(true);
  // Checking is allowed again first, since Qt ignores a trigger on a disabled action and nothing
  // would reach the log.
  items[0]->trigger();
  EXPECT_EQ(log.count("check"), 1);

  EXPECT_TRUE(items[1]->isChecked());
  // Triggering flips the checked item to off, and that must reach the updater as automatic=0
  // besides changing the tick.
  items[1]->trigger();
  EXPECT_TRUE(log.contains("automatic=0"));
  EXPECT_FALSE(items[1]->isChecked());
  fake->setAutomaticallyChecksForUpdates(true);  // changed elsewhere
  EXPECT_TRUE(items[1]->isChecked());
  // The content still gets its full minimum under the menu bar.
  window.show();
  window.resize(100, 100);
  QApplication::processEvents();
  // At least, not exactly: the menu bar takes its height from the window and not from the
  // content's 555.
  EXPECT_GE(window.content()->height(), 555);
  EXPECT_GE(window.content()->width(), 960);
}

TEST(ShellWindowTest, StoredAppearanceIsAppliedToTheWholeApplication) {
  Settings settings;
  settings.setValue("appearance", "Dark");  // not a raw value: system
  QuillbayApp app(settings, {});
  EXPECT_EQ(app.appearance(), kit::Appearance::system);
  EXPECT_EQ(kit::Theme::scheme(), kit::DesktopSettings::instance().colorScheme());

  // The choice is stored under its raw name, lower case, and both the theme and the application
  // palette change within the same call.
  app.setAppearance(kit::Appearance::dark);
  EXPECT_EQ(settings.text("appearance"), "dark");
  EXPECT_EQ(kit::Theme::scheme(), kit::Scheme::dark);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), kit::Palette::of(kit::Scheme::dark).paper);
  EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), kit::Palette::of(kit::Scheme::dark).actionInk);

  // The desktop's preference counts only while the choice is system.
  kit::DesktopSettings::instance().settingChanged("org.freedesktop.appearance", "color-scheme", QVariant(2u));
  EXPECT_EQ(kit::Theme::scheme(), kit::Scheme::dark);
  // Written to the store directly, not through the app, so this also checks that the app watches
  // the setting. The desktop's earlier 2 was remembered and now gives light.
  settings.setValue("appearance", "system");
  EXPECT_EQ(kit::Theme::scheme(), kit::Scheme::light);
  kit::DesktopSettings::instance().settingChanged("org.freedesktop.appearance", "color-scheme", QVariant(1u));
  EXPECT_EQ(kit::Theme::scheme(), kit::Scheme::dark);
  // The value 0 states no preference and falls back to light, although the scheme was dark just
  // before.
  kit::DesktopSettings::instance().settingChanged("org.freedesktop.appearance", "color-scheme", QVariant(0u));
  EXPECT_EQ(kit::Theme::scheme(), kit::Scheme::light);
  app.setAppearance(kit::Appearance::light);
  EXPECT_EQ(kit::Theme::scheme(), kit::Scheme::light);
  // Leaves no stored choice behind for tests that run later.
  settings.remove("appearance");
}

TEST(ShellWindowTest, PortugueseLocaleAndQtsOwnTranslations) {
  Settings settings;
  // Constructing the app is what sets the default locale and loads the translations checked below,
  // so it must come before them.
  QuillbayApp app(settings, {});
  EXPECT_EQ(QLocale().name(), "pt_BR");
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Save"), "Salvar");
  auto* content = new QLabel("Memórias");
  // The callback builds the content once the app has a context to give it; the window must hold
  // that very widget, not a wrapper around it.
  ShellWindow* window = app.showWindow([content](ShellContext&) { return content; });
  EXPECT_EQ(window->objectName(), "library");
  EXPECT_EQ(window->content(), content);
}

}  // namespace

}  // namespace quillbay::app
