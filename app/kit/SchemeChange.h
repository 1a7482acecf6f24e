#pragma once

#include <functional>

class QWidget;

namespace quillbay::app::kit {

// Runs `restyle` once each time the scheme changes, for as long as `widget` lives. Theme::setScheme makes
// the scheme current before it sets the application palette, and `restyle` runs as that palette is set,
// so it reads the new colours.
void onSchemeChange(QWidget* widget, std::function<void()> restyle);

}  // namespace quillbay::app::kit
