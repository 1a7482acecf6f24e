/*
 * Builds the library window and ties its view to the settings and the update state. A small
 * adapter lets the view read updates through its own interface, and two connections carry the
 * appearance from view to settings and back.
 */
#include "app/shell/WindowContent.h"

#include "app/kit/Appearance.h"
#include "app/shell/QuillbayApp.h"
#include "app/support/Settings.h"
#include "app/window/LibraryView.h"
#include "app/window/LibraryWindow.h"

namespace quillbay::app {

namespace {

// Has to match the key QuillbayApp listens for, or a choice made in the view would be stored
// without being applied.
const QString appearanceKey = QStringLiteral("appearance");

// The update layer as the sidebar footer sees it; owned by the view.
class ShellUpdates : public QObject, public UpdateSource {
public:
  ShellUpdates(AppUpdates& updates, LibraryView& view) : QObject(&view), updates_(updates) {
    // `view` is the context object, so both connections end with it. The signals' values are
    // dropped: the view is only told of a change, and the current values are read through this
    // adapter.
    connect(&updates, &AppUpdates::availableVersionChanged, &view, [&view] { view.updatesChanged(); });
    connect(&updates, &AppUpdates::canCheckChanged, &view, [&view] { view.updatesChanged(); });
  }
  std::optional<QString> availableVersion() const override { return updates_.availableVersion(); }
  bool canCheck() const override { return updates_.canCheck(); }
  void checkForUpdates() override { updates_.checkForUpdates(); }

private:
  AppUpdates& updates_;
};

kit::Appearance storedAppearance(const Settings& settings) {
  const QVariant stored = settings.value(appearanceKey);
  return kit::appearance::fromStored(stored.isValid() ? std::optional(stored.toString()) : std::nullopt);
}

}  // namespace

QWidget* makeWindowContent(ShellContext& context) {
  Settings& settings = context.settings;
  // Created without a parent; ShellWindow becomes the owner when it sets it as central widget.
  auto* window = new LibraryWindow(settings, storedAppearance(settings));
  LibraryView& view = window->view();
  view.setUpdates(new ShellUpdates(context.updates, view));
  // The chooser writes the setting; the application applies it, and the chooser follows the setting.
  QObject::connect(&view, &LibraryView::appearanceChosen, &settings, [&settings](kit::Appearance value) {
    settings.setValue(appearanceKey, kit::appearance::raw(value));
  });
  // Reacts to the key, whoever wrote it, so a change through QuillbayApp::setAppearance() reaches
  // the chooser too.
  QObject::connect(&settings, &Settings::changed, &view, [&view, &settings](const QString& key) {
    if (key == appearanceKey) view.setAppearance(storedAppearance(settings));
  });
  return window;
}

}  // namespace quillbay::app
