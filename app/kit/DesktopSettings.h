#pragma once

#include <QObject>
#include <QVariant>
#include <optional>

#include "app/kit/Palette.h"

class QDBusVariant;

namespace quillbay::app::kit {

// What the desktop says through the settings portal (org.freedesktop.portal.Settings): its colour
// scheme (org.freedesktop.appearance color-scheme) and whether animations are on
// (org.gnome.desktop.interface enable-animations). Light, and animations on, when no portal answers.
class DesktopSettings : public QObject {
  Q_OBJECT
public:
  static DesktopSettings& instance();

  // Reads both settings once (waiting at most a moment, and only when a portal is running) and
  // follows the portal's change signal from then on.
  void start();
  Scheme colorScheme() const { return scheme_; }

  // The portal's values, unwrapped from however many variants carry them.
  static Scheme schemeFromPortal(const QVariant& value);
  static std::optional<bool> animationsFromPortal(const QVariant& value);

  // The portal's SettingChanged signal.
  void settingChanged(const QString& group, const QString& key, const QVariant& value);

signals:
  void colorSchemeChanged(Scheme scheme);

private slots:
  void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
  DesktopSettings() = default;
  Scheme scheme_ = Scheme::light;
  bool started_ = false;
};

}  // namespace quillbay::app::kit
