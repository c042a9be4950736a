# Container reader tests (test_reader*), on hand-made bytes and on
# recordings generated at test time.
add_library(trailview_test_reader_support STATIC reader_avi_bytes.cpp)
target_link_libraries(trailview_test_reader_support PUBLIC trailview_recgen)

trailview_add_gtest(test_reader
  SOURCES reader_header_test.cpp reader_chunk_test.cpp reader_index_test.cpp
          reader_malformed_test.cpp
  LIBS trailview_media trailview_test_reader_support
  LABELS media reader)

# Compared with what libavformat reports; only this test links it.
pkg_check_modules(LIBAVFORMAT IMPORTED_TARGET libavformat)
if(LIBAVFORMAT_FOUND)
  trailview_add_gtest(test_reader_ffmpeg
    SOURCES reader_ffmpeg_test.cpp
    LIBS trailview_media trailview_test_reader_support PkgConfig::LIBAVFORMAT
    LABELS media reader)
endif()

trailview_add_gtest(test_reader_cli
  SOURCES reader_cli_test.cpp
  LIBS trailview_test_reader_support
  LABELS media reader)
target_compile_definitions(test_reader_cli PRIVATE TRAILVIEW_CLI="$<TARGET_FILE:trailview-cli>")
add_dependencies(test_reader_cli trailview-cli)
