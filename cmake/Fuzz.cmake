# libFuzzer targets, built with clang when MC_FUZZ is ON (the "fuzz" preset).
if(NOT MC_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "MC_FUZZ needs clang: configure with the \"fuzz\" preset")
endif()

# The reader and what it links against, compiled with coverage for the fuzzer. Only these files, so that
# the fuzz build does not depend on the rest of the game compiling under clang.
set(MC_SAVE_FUZZ_SOURCES
    src/game/save/Nrbf.cpp
    src/game/save/SaveLoadSystem.cpp
    src/game/save/SaveFile.cpp
    src/game/save/SavedCourt.cpp
    src/game/save/SavedPiles.cpp
    src/engine/Debug.cpp
    src/engine/Notices.cpp
    src/engine/Application.cpp
    src/engine/SaveStatus.cpp)

add_executable(save_reader_fuzz fuzz/save_reader_fuzz.cpp ${MC_SAVE_FUZZ_SOURCES})
target_include_directories(save_reader_fuzz PRIVATE src)
target_link_libraries(save_reader_fuzz PRIVATE nlohmann_json::nlohmann_json)
target_compile_options(save_reader_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                                                -fno-omit-frame-pointer)
target_link_options(save_reader_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)

add_executable(save_fuzz_corpus fuzz/make_save_corpus.cpp ${MC_SAVE_FUZZ_SOURCES})
target_include_directories(save_fuzz_corpus PRIVATE src)
target_link_libraries(save_fuzz_corpus PRIVATE nlohmann_json::nlohmann_json)

# The scene loader's fuzzer: the whole engine and game (and the model file reader), compiled with coverage,
# so that a fuzzed scene can be loaded and run for a few frames.
add_executable(scene_loader_fuzz fuzz/scene_loader_fuzz.cpp ${MC_ENGINE_SOURCES} ${MC_GAME_SOURCES})
target_include_directories(scene_loader_fuzz PRIVATE src ${GLM_INCLUDE_DIR})
target_compile_definitions(scene_loader_fuzz PRIVATE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL
                                                     MC_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
                                                     MC_DEFAULT_CONTENT_DIR="${CMAKE_CURRENT_SOURCE_DIR}/content")
target_link_libraries(scene_loader_fuzz PRIVATE nlohmann_json::nlohmann_json)
# -O1 and line tables: it compiles the whole engine and game, and a fuzzer needs no more to report a finding.
target_compile_options(scene_loader_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                                                 -fno-omit-frame-pointer -O1 -gline-tables-only)
target_link_options(scene_loader_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
mc_precompile(scene_loader_fuzz)
if(MC_UNITY)
  # The engine and the game in batches, as in the other builds; the fuzzer's own files stay apart.
  set_target_properties(scene_loader_fuzz PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
  set_source_files_properties(fuzz/scene_loader_fuzz.cpp src/engine/ModelFile.cpp
                              TARGET_DIRECTORY scene_loader_fuzz PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endif()
