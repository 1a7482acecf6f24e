#pragma once

struct ShellContext;
class QWidget;

// The window's content, built once when the window is first made. This is where the main window
// (LibraryView) plugs in; until it does, the placeholder.
QWidget* makeWindowContent(ShellContext& context);
