#include "app/screens/b/BView.h"
#include "app/screens/a/AState.h"
#include "app/screens/a/AView.h"
