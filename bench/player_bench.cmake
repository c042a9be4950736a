# Real-time playback through the player: CPU against ffmpeg's decode, peak
# memory, A/V offset and seek latency. Run with SDL_AUDIODRIVER=dummy on a
# machine without sound.
if(TARGET trailview_recgen)
  add_executable(bench-player player_bench.cpp)
  target_link_libraries(bench-player PRIVATE trailview_media trailview_recgen)
  target_compile_definitions(bench-player PRIVATE TRAILVIEW_CLI="$<TARGET_FILE:trailview-cli>")
  add_dependencies(bench-player trailview-cli)
endif()
