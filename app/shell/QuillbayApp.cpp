/*
 * Sets up what the whole application shares, then owns the one window. Appearance runs in a loop
 * through the settings: a choice is written there, the change signal leads to applyAppearance(),
 * and that sets the theme from the stored choice and the desktop's scheme. A desktop scheme change
 * enters at the same last step.
 */
#include "app/shell/QuillbayApp.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/kit/Artwork.h"
#include "app/kit/DesktopSettings.h"
#include "app/kit/Kit.h"
#include "app/shell/ShellWindow.h"
#include "app/support/InstallLayout.h"
#include "app/support/Settings.h"

namespace quillbay::app {

namespace {
const QString appearanceKey = QStringLiteral("appearance");
}

QuillbayApp::QuillbayApp(Settings& settings, Options options, QObject* parent)
    : QObject(parent), settings_(settings), updates_(options.distribution, std::move(options.updater)) {
  QApplication::setApplicationDisplayName(QStringLiteral("Quillbay"));
  QGuiApplication::setDesktopFileName(QStringLiteral("quillbay"));
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  translator_ = std::make_unique<QTranslator>();
  // If the file does not load, nothing is installed and Qt's own texts stay untranslated.
  if (translator_->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator_.get());
  kit::Kit::install();
  if (const QImage* icon = kit::Artwork::light()) QApplication::setWindowIcon(QPixmap::fromImage(*icon));

  kit::DesktopSettings::instance().start();
  connect(&kit::DesktopSettings::instance(), &kit::DesktopSettings::colorSchemeChanged, this,
          &QuillbayApp::applyAppearance);
  connect(&settings_, &Settings::changed, this, [this](const QString& key) {
    if (key == appearanceKey) applyAppearance();
  });
  // The first application; the two connections above cover later changes.
  applyAppearance();
}

QuillbayApp::~QuillbayApp() {
  if (translator_) QCoreApplication::removeTranslator(translator_.get());
}

kit::Appearance QuillbayApp::appearance() const {
  // A key never written is passed on as nullopt, not as an empty string.
  QVariant stored = settings_.value(appearanceKey);
  return kit::appearance::fromStored(stored.isValid() ? std::optional(stored.toString()) : std::nullopt);
}

void QuillbayApp::setAppearance(kit::Appearance value) {
  // Does not touch the theme itself: that follows when Settings reports this key as changed.
  settings_.setValue(appearanceKey, kit::appearance::raw(value));
}

void QuillbayApp::applyAppearance() {
  kit::Theme::setScheme(kit::appearance::resolve(appearance(), kit::DesktopSettings::instance().colorScheme()));
}

ShellWindow* QuillbayApp::showWindow(const Content& content) {
  // The context lives only for this call, so content may keep the references inside it but not the
  // context's own address.
  ShellContext context{settings_, updates_, InstallLayout::current()};
  window_ = std::make_unique<ShellWindow>(updates_, content(context));
  window_->show();
  return window_.get();
}

}  // namespace quillbay::app
