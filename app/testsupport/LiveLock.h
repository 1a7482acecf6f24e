#pragma once

// The core tests' live lock holder, for the screens' tests of a busy library.
#include "../../core/tests/LiveLock.h"
