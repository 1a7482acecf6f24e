#pragma once

// The whole kit, for screens that use most of it.
#include "kit/ActionStyle.h"
#include "kit/Appearance.h"
#include "kit/Artwork.h"
#include "kit/ChoiceBar.h"
#include "kit/Hairline.h"
#include "kit/Notice.h"
#include "kit/SheetHeading.h"
#include "kit/TextTint.h"
#include "kit/Spinner.h"
#include "kit/Palette.h"
#include "kit/ProviderIcon.h"
#include "kit/Surface.h"
#include "kit/Symbols.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"

struct Kit {
  // Once, after the QApplication exists: Fusion everywhere, the kit's palette for the scheme in
  // use, the body font size, the symbol font and the interfaces assistive technology reads.
  static void install();
};
