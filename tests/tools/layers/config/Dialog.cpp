#include "config/Dialog.h"
#include "library/CardLayout.h"
#include "res/Text.h"

  #  include "app/StringTable.h" // bad
