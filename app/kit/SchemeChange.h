#pragma once

#include <functional>

class QWidget;

namespace kit {

// Runs `restyle` once each time the scheme changes, for as long as `widget` lives. Theme::setScheme makes
// the scheme current before it sets the application palette, and the widget hears of it as that palette
// reaches it (QEvent::ApplicationPaletteChange, or PaletteChange inside a window), so `restyle` reads the
// new colours. Widgets are told one by one while the palette spreads: `restyle` may build widgets and
// retire them (deleteLater), but must not delete any at once.
void onSchemeChange(QWidget* widget, std::function<void()> restyle);

}  // namespace kit
