#include "app/Window.h"
#include "ui/Button.h"
#include "media/Reader.h"
#include "tools/recgen/Writer.h" // bad
