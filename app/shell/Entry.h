#pragma once

#include <functional>

namespace quillbay::app {

class ShellWindow;

// The program's entry: `--paths` answered without a display, a plain message when there is no
// display, else the application with its one window until it quits. Returns the exit status.
// `shown` runs once the window is shown (the first-frame benchmark uses it).
int quillbayMain(int argc, char** argv, const std::function<void(ShellWindow&)>& shown = {});

}  // namespace quillbay::app
