#include "sensors/Graph.h"
#include "tests/support/cli_run.h" // bad
#include "Graph.h" // bad
