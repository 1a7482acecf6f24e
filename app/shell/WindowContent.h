#pragma once

struct ShellContext;
class QWidget;

// The window's content, built once when the window is first made: the main window (LibraryView).
QWidget* makeWindowContent(ShellContext& context);
