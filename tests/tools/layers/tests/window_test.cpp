#include "app/Window.h"
#include "fuzz/x.h"
