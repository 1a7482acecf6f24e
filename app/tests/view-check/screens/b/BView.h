#pragma once
#include "app/kit/Panel.h"
// A widget through the kit's panel.
class BView : public Panel {};
