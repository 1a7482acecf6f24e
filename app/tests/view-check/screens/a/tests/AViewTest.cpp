#include "app/screens/a/AView.h"
#include "app/screens/b/BView.h"
#include "app/screens/c/CPart.h"
