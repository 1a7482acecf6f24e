#pragma once
#include "app/kit/Panel.h"

namespace quillbay::app {

// A widget through the kit's panel.
class BView : public Panel {};

}  // namespace quillbay::app
