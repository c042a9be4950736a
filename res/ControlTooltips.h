#pragma once

#include "res/ControlIds.h"
#include "res/Language.h"

// Tooltip of an icon control of the main window in the language (UTF-8);
// empty for controls without one.
const char* ControlTooltip(MainControlId id, Language language);
