# Helpers shared by every folder's CMakeLists.

# trailview_add_gtest(NAME [XVFB] SOURCES... LIBS... [LABELS...] [ENV...])
# One GoogleTest executable registered with ctest. Headless settings are set
# per test so that nothing depends on the developer's shell. XVFB runs the
# test on a private X server (xcb platform) for tests that need a real screen.
function(trailview_add_gtest name)
  cmake_parse_arguments(T "XVFB" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  set(qpa offscreen)
  if(T_XVFB)
    set(qpa xcb)
    add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=${qpa};SDL_AUDIODRIVER=dummy;QTWEBENGINE_DISABLE_SANDBOX=1;TZ=Asia/Seoul;TRAILVIEW_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp-${name};${T_ENV}")
endfunction()

# trailview_install_man(PAGE.in)
# A section 1 man page with the project's version filled in, compressed as
# Debian keeps man pages, installed with the program it describes.
function(trailview_install_man page_in)
  get_filename_component(name ${page_in} NAME_WLE)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${name})
  configure_file(${page_in} ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND gzip -9nkf ${page}
    DEPENDS ${page}
    VERBATIM)
  string(REPLACE "." "_" target man_${name})
  add_custom_target(${target} ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# trailview_package_depends(PACKAGE...)
# Debian packages a part loads by name at run time (QML modules and the
# like), which dpkg-shlibdeps cannot read from the binaries. The package
# depends on them besides what shlibdeps finds.
function(trailview_package_depends)
  set_property(GLOBAL APPEND PROPERTY TRAILVIEW_PACKAGE_DEPENDS ${ARGN})
endfunction()
