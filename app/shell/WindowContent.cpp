#include "shell/WindowContent.h"

#include "shell/QuillbayApp.h"
#include "shell/ShellWindow.h"

QWidget* makeWindowContent(ShellContext&) { return placeholderContent(); }
