/*
 * Returns the TRAILVIEW_VERSION text the build compiles into this file.
 */
#include "res/Version.h"

const char* TrailviewVersion()
{
    return TRAILVIEW_VERSION;
}
