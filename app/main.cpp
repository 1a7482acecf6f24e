// Quillbay, the desktop application.
#include "shell/Entry.h"

int main(int argc, char** argv) { return quillbayMain(argc, argv); }
