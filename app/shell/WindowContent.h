#pragma once

class QWidget;

namespace quillbay::app {

struct ShellContext;

// The window's content, built once when the window is first made: the main window (LibraryView).
QWidget* makeWindowContent(ShellContext& context);

}  // namespace quillbay::app
