#include "library/CardLayout.h"
#include "ui/Button.h"
