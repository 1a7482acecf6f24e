// Quillbay, the desktop application.
#include "app/shell/Entry.h"

int main(int argc, char** argv) { return quillbay::app::quillbayMain(argc, argv); }
