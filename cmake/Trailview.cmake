# Helpers shared by every folder's CMakeLists.

# trailview_add_gtest(NAME SOURCES... LIBS... [LABELS...] [ENV...])
# One GoogleTest executable registered with ctest. Headless settings are set
# per test so that nothing depends on the developer's shell.
function(trailview_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy;QTWEBENGINE_DISABLE_SANDBOX=1;TZ=Asia/Seoul;TRAILVIEW_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp-${name};${T_ENV}")
endfunction()
