#pragma once

#include <QObject>
#include <QPalette>

#include "kit/Palette.h"

// The scheme the whole application draws with. Setting it repaints every widget: the application
// palette changes (Fusion controls follow it), kit widgets read Color at paint time, and every widget
// has had its QEvent::ApplicationPaletteChange (kit::onSchemeChange) by the time setScheme returns.
class Theme : public QObject {
  Q_OBJECT
public:
  static Theme& instance();
  static Scheme scheme();
  // Applies to the running QGuiApplication, if any; emits schemeChanged only on a real change.
  static void setScheme(Scheme scheme);

  // The Fusion palette built from the kit's colours; Highlight is actionInk (the window's tint).
  static QPalette applicationPalette(Scheme scheme);

signals:
  void schemeChanged(Scheme scheme);

private:
  Theme() = default;
};
