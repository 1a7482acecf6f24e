#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "app/kit/Appearance.h"
#include "app/shell/AppUpdates.h"

class QTranslator;
class QWidget;

namespace quillbay::app {

class InstallLayout;
class Settings;
class ShellWindow;

// What the window's content is built from.
struct ShellContext {
  Settings& settings;
  AppUpdates& updates;
  const InstallLayout& layout;
};

// The application's top: names and desktop entry, Fusion with the kit's palette, pt_BR with Qt's
// own Portuguese texts, the stored appearance applied to the whole application (following the
// desktop while it is "system"), the update layer, and the one window.
class QuillbayApp : public QObject {
  Q_OBJECT
public:
  struct Options {
    bool distribution = false;         // QUILLBAY_DISTRIBUTION
    AppUpdates::Factory updater = {};  // tests pass a fake layer
  };
  using Content = std::function<QWidget*(ShellContext& context)>;

  // Needs the QApplication.
  QuillbayApp(Settings& settings, Options options, QObject* parent = nullptr);
  ~QuillbayApp() override;

  // The stored choice: anything but "light", "dark" or "system" reads as system.
  kit::Appearance appearance() const;
  void setAppearance(kit::Appearance value);
  // Builds and shows the window around the content.
  ShellWindow* showWindow(const Content& content);

  AppUpdates& updates() { return updates_; }
  ShellWindow* window() const { return window_.get(); }

  // Re-resolves the scheme from the stored choice and the desktop's preference.
  void applyAppearance();

private:
  Settings& settings_;
  AppUpdates updates_;
  std::unique_ptr<QTranslator> translator_;
  std::unique_ptr<ShellWindow> window_;
};

}  // namespace quillbay::app
