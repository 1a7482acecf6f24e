#pragma once

// The library's one wall clock: a Host tells its time (Host::now), and item dates, file times, call logs and sync
// stamps are read on it. Timeouts of child processes use the steady clock instead, which a change of the
// system's time cannot make jump.
#include <chrono>

namespace quillbay {

using WallClock = std::chrono::system_clock;

}  // namespace quillbay
