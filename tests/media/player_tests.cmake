# Player and sound output tests. The players play in real time on SDL's
# dummy driver, so the recordings are kept to a few seconds at 320x180.
trailview_add_gtest(test_audio
  SOURCES audio_test.cpp
  LIBS trailview_media
  LABELS media threads)
trailview_add_gtest(test_audio_disk
  SOURCES audio_disk_test.cpp
  LIBS trailview_media
  LABELS media threads)
trailview_add_gtest(test_player
  SOURCES player_test.cpp
  LIBS trailview_media trailview_recgen
  LABELS media threads)
trailview_add_gtest(test_player_stress
  SOURCES player_stress_test.cpp
  LIBS trailview_media trailview_recgen
  LABELS media threads)
if(TARGET trailview-cli)
  trailview_add_gtest(test_player_cli
    SOURCES player_cli_test.cpp
    LIBS trailview_recgen trailview_test_cli
    LABELS media)
  add_dependencies(test_player_cli trailview-cli)
endif()
trailview_add_gtest(test_playback_clock
  SOURCES playback_clock_test.cpp
  LIBS trailview_media
  LABELS media)
trailview_add_gtest(test_player_cut
  SOURCES player_cut_test.cpp
  LIBS trailview_media trailview_recgen
  LABELS media threads)
trailview_add_gtest(test_recent_sound
  SOURCES recent_sound_test.cpp
  LIBS trailview_media
  LABELS media)
trailview_add_gtest(test_player_next
  SOURCES player_next_test.cpp
  LIBS trailview_media trailview_recgen
  LABELS media threads)
