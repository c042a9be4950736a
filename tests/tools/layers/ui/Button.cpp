// #include "app/Window.h" is only mentioned here
#include "ui/Button.h"
