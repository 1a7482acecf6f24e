// Takes the library lock of the home given as the only argument, says "locked" (or "busy"),
// then waits to be killed. Termination signals remove the lock through HeldLock.
#include "store/HeldLock.h"
#include "store/Library.h"
#include "support/Failure.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    using namespace quillbay;
    if (argc != 2) return 64;
    HeldLock::removeOnTermination();
    Library library{fs::path(argv[1]), fs::path(argv[1])};
    try {
        library.locked([] {
            std::fputs("locked\n", stdout);
            std::fflush(stdout);
            for (;;) ::pause();
        });
    } catch (const Failure&) {
        std::fputs("busy\n", stdout);
        std::fflush(stdout);
        for (;;) ::pause();
    }
    return 0;
}
