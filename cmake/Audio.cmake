# src/audio: cues and music synthesized at start and mixed through OpenAL (Emscripten's own over WebAudio
# in the browser). Without OpenAL the library still builds, silent, so headless builds keep their tests.
mc_folder_library(mc_audio audio)
# Cues come from the engine's world; their names from the game's list (a header).
target_link_libraries(mc_audio PUBLIC mc_game)

if(EMSCRIPTEN)
  target_compile_definitions(mc_audio PRIVATE MC_HAVE_OPENAL=1)
  target_link_options(mc_audio INTERFACE -lopenal)
else()
  find_package(OpenAL QUIET)
  if(OPENAL_FOUND)
    target_compile_definitions(mc_audio PRIVATE MC_HAVE_OPENAL=1)
    target_include_directories(mc_audio PRIVATE ${OPENAL_INCLUDE_DIR})
    target_link_libraries(mc_audio PUBLIC ${OPENAL_LIBRARY})
  else()
    message(STATUS "Audio: OpenAL missing; the game builds silent")
  endif()
endif()
