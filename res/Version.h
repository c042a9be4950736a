#pragma once

// The viewer's version, as the build's project() declares it: shown in the
// settings dialog and by --version, and stamped on the package.
const char* TrailviewVersion();
