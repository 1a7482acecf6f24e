#include "a/AView.h"
#include "b/BView.h"
#include "c/CPart.h"
