# The renderer, the desktop and web front-ends, and sound. Included by the root CMakeLists after the
# engine, game and runner libraries exist.

find_path(MC_STB_DIR stb_truetype.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)

if(NOT MC_STB_DIR)
  message(STATUS "Renderer: stb headers not found (libstb-dev); building without it")
  return()
endif()

# Everything from the world to a draw list: no GL, so tests can run it headless.
add_library(mc_render_core OBJECT
  src/render/Mesh.cpp src/render/Pose.cpp src/render/Font.cpp src/render/Icons.cpp src/render/DrawList.cpp src/render/Juice.cpp
  src/ui/FloatingJoystick.cpp src/ui/Settings.cpp src/ui/SettingsPanel.cpp
  src/ui/SaveTransfer.cpp)
target_link_libraries(mc_render_core PUBLIC mc_engine mc_game)
mc_precompile(mc_render_core)
if(MC_UNITY)
  set_target_properties(mc_render_core PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
endif()
target_include_directories(mc_render_core PUBLIC ${MC_STB_DIR})

set(MC_RENDER_GL_SOURCES src/platform/GLRenderer.cpp src/platform/GameLoop.cpp)

function(_mc_render_tests)
  if(TARGET mc_tests)
    target_link_libraries(mc_tests PRIVATE mc_render_core)
    target_compile_definitions(mc_tests PRIVATE MC_HAVE_RENDER_CORE=1)
    if(TARGET mc_render)
      add_dependencies(mc_tests mealcourt)
      target_compile_definitions(mc_tests PRIVATE MC_MEALCOURT_BINARY="$<TARGET_FILE:mealcourt>")
    endif()
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _mc_render_tests)

if(EMSCRIPTEN)
  add_library(mc_render OBJECT ${MC_RENDER_GL_SOURCES} src/platform/Web.cpp)
  target_link_libraries(mc_render PUBLIC mc_render_core mc_game mc_autoplay mc_audio)
  add_executable(mealcourt src/app/web_main.cpp)
  target_link_libraries(mealcourt PRIVATE mc_script mc_autoplay mc_game mc_engine mc_render_core mc_render)
  target_compile_definitions(mealcourt PRIVATE MC_WITH_RENDER)
  set(MC_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf" CACHE FILEPATH "Font shipped with the web build")
  set(MC_WEB_CONTENT_DIR "${CMAKE_SOURCE_DIR}/content" CACHE PATH "Content folder packed into the web build")
  set(_mc_exports "_main,_mc_dump,_mc_texts,_mc_profile,_mc_replay,_mc_frame_count,_mc_scene_changes,_mc_write_file,_mc_save_now,_mc_is_started,_mc_recording,_mc_recording_replay,_mc_import_save,_mc_settings,_mc_play_cue,_mc_pulse,_malloc,_free")
  target_link_options(mealcourt PRIVATE
    -sUSE_GLFW=3 -sUSE_WEBGL2=1 -sFULL_ES3=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -lidbfs.js -lopenal -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sEXPORTED_FUNCTIONS=${_mc_exports} -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,ccall,HEAPU8
    "SHELL:--preload-file ${MC_WEB_CONTENT_DIR}@/content"
    "SHELL:--preload-file ${MC_FONT_FILE}@/fonts/DejaVuSans-Bold.ttf")
  set_target_properties(mealcourt PROPERTIES SUFFIX ".js")
  # Packed files are not sources: relink (and so repack) when content, the font or the page change.
  file(GLOB_RECURSE _mc_web_content CONFIGURE_DEPENDS ${MC_WEB_CONTENT_DIR}/*)
  set_property(TARGET mealcourt APPEND PROPERTY LINK_DEPENDS ${_mc_web_content} ${MC_FONT_FILE}
                                                          ${CMAKE_SOURCE_DIR}/web/index.html)
  add_custom_command(TARGET mealcourt POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html $<TARGET_FILE_DIR:mealcourt>/index.html)
  # The installable app: the manifest and icons before the link; sw.js after it and the page's copy, as its
  # version hashes what they wrote (a change to the app's files relinks, so a new sw.js follows).
  find_program(MC_PYTHON3 python3 REQUIRED)
  if(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
    set(_mc_web_dir ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  else()
    set(_mc_web_dir ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(_mc_app_tool ${CMAKE_SOURCE_DIR}/web/webapp.py)
  set(_mc_icons icon-192.png icon-512.png icon-maskable-512.png apple-touch-icon.png favicon-32.png)
  list(TRANSFORM _mc_icons PREPEND ${_mc_web_dir}/)
  add_custom_command(OUTPUT ${_mc_icons}
    COMMAND ${MC_PYTHON3} ${_mc_app_tool} icons ${_mc_web_dir}
    DEPENDS ${_mc_app_tool} VERBATIM)
  add_custom_command(OUTPUT ${_mc_web_dir}/manifest.webmanifest
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest ${_mc_web_dir}/manifest.webmanifest
    DEPENDS ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest VERBATIM)
  add_custom_target(mealcourt_app_files DEPENDS ${_mc_icons} ${_mc_web_dir}/manifest.webmanifest)
  add_dependencies(mealcourt mealcourt_app_files)
  set_property(TARGET mealcourt APPEND PROPERTY LINK_DEPENDS ${_mc_app_tool} ${CMAKE_SOURCE_DIR}/web/sw.template.js
                                                          ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest)
  add_custom_command(TARGET mealcourt POST_BUILD
    COMMAND ${MC_PYTHON3} ${_mc_app_tool} sw $<TARGET_FILE_DIR:mealcourt> VERBATIM)
  return()
endif()

if(NOT MC_RENDER)
  return()
endif()

find_package(glfw3 QUIET)
find_library(MC_GLES_LIB GLESv2)
find_library(MC_EGL_LIB EGL)
find_path(MC_GLES_INCLUDE GLES3/gl3.h)
find_package(OpenAL QUIET)

if(NOT glfw3_FOUND OR NOT MC_GLES_LIB OR NOT MC_EGL_LIB OR NOT MC_GLES_INCLUDE OR NOT OPENAL_FOUND)
  message(STATUS "Renderer: GLFW, GLES 3, EGL or OpenAL missing; the window and `shot` are left out")
  return()
endif()

add_library(mc_render OBJECT ${MC_RENDER_GL_SOURCES} src/platform/Desktop.cpp src/platform/Shot.cpp src/platform/Offscreen.cpp)
target_link_libraries(mc_render PUBLIC mc_render_core mc_game mc_script mc_autoplay mc_audio)
target_include_directories(mc_render PUBLIC ${MC_GLES_INCLUDE})

add_executable(mealcourt src/app/main.cpp)
target_link_libraries(mealcourt PRIVATE mc_script mc_autoplay mc_game mc_engine mc_render_core mc_render glfw ${MC_GLES_LIB} ${MC_EGL_LIB})
target_compile_definitions(mealcourt PRIVATE MC_WITH_RENDER)
