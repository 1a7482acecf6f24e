#include "b/BView.h"
#include "a/AState.h"
#include "screens/a/AView.h"
