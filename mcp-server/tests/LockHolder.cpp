// Takes the library lock of the home given as the last argument, says "locked" (or "busy"),
// then waits to be killed. With "--release" it says "released" after one whole locked
// operation and then waits. Termination signals remove a held lock through HeldLock.
#include "core/library/Library.h"
#include "core/store/HeldLock.h"
#include "core/support/Failure.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

[[noreturn]] void sayAndWait(const char* word) {
    std::fputs(word, stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quillbay;
    bool release = argc == 3 && std::strcmp(argv[1], "--release") == 0;
    if (argc != 2 && !release) return 64;
    HeldLock::removeOnTermination();
    Library library{fs::path(argv[argc - 1]), fs::path(argv[argc - 1])};
    try {
        if (release) {
            library.locked([](const auto&) {});
            sayAndWait("released");
        }
        library.locked([](const auto&) { sayAndWait("locked"); });
    } catch (const Failure&) {
        sayAndWait("busy");
    }
    return 0;
}
