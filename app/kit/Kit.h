#pragma once

// The whole kit, for screens that use most of it.
#include "app/kit/ActionStyle.h"
#include "app/kit/Appearance.h"
#include "app/kit/Artwork.h"
#include "app/kit/ChoiceBar.h"
#include "app/kit/Hairline.h"
#include "app/kit/Notice.h"
#include "app/kit/Palette.h"
#include "app/kit/ProviderIcon.h"
#include "app/kit/SheetHeading.h"
#include "app/kit/Spinner.h"
#include "app/kit/Surface.h"
#include "app/kit/Symbols.h"
#include "app/kit/TextStyle.h"
#include "app/kit/TextTint.h"
#include "app/kit/Theme.h"

namespace quillbay::app::kit {

struct Kit {
  // Once, after the QApplication exists: Fusion everywhere, the kit's palette for the scheme in
  // use, the body font size, the symbol font and the interfaces assistive technology reads.
  static void install();
};

}  // namespace quillbay::app::kit
