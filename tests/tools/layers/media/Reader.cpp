#include "media/Reader.h"
#include "res/Text.h"
#include <QWidget>
#include "app/Window.h" // bad
