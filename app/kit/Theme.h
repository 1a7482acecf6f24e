#pragma once

#include <QPalette>

#include "app/kit/Palette.h"

namespace quillbay::app::kit {

// The scheme the whole application draws with. Setting it repaints every widget: the application
// palette changes (Fusion controls follow it), kit widgets read Color at paint time, and what a widget
// set with the old colours is restyled through kit::onSchemeChange before setScheme returns.
struct Theme {
  static Scheme scheme();
  // Applies to the running QGuiApplication, if any.
  static void setScheme(Scheme scheme);

  // The Fusion palette built from the kit's colours; Highlight is actionInk (the window's tint).
  static QPalette applicationPalette(Scheme scheme);
};

}  // namespace quillbay::app::kit
