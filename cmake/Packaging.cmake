# The Debian package: `cpack -G DEB` in a build tree. It holds whatever the
# tree's install() rules install (programs, libraries, desktop entry, icons,
# metainfo, man pages) under /usr; the dependencies are read from the
# binaries by dpkg-shlibdeps, so they follow what is linked. A shared
# library of the tree installed with install(TARGETS ... LIBRARY DESTINATION
# ${CMAKE_INSTALL_LIBDIR}) lands in /usr/lib with the programs that use it;
# a program that loads one should look for it relative to itself, since the
# package installs under /usr and `cmake --install` under /usr/local.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trailview)
set(CPACK_PACKAGE_VENDOR "Trailview developers")
set(CPACK_PACKAGE_CONTACT "Trailview developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for the SD cards of vehicle dash cameras")
set(CPACK_PACKAGE_DESCRIPTION
    "Trailview finds the recordings on a dash camera's SD card and plays the front
and rear video with sound, showing the speed, the position on a map and the
G-force at each moment. It saves snapshots and edits the camera's settings
file on the card. trailview-cli does the same reading from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Added to what shlibdeps finds (trailview_package_depends).
get_property(run_time_depends GLOBAL PROPERTY TRAILVIEW_PACKAGE_DEPENDS)
list(REMOVE_DUPLICATES run_time_depends)
list(JOIN run_time_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
include(CPack)
