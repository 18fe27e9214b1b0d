# The page: `mealcourt` under Emscripten, with the content and the font packed in, the installable app's
# files beside it. Included by the root CMakeLists once the program exists.
set(MC_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf" CACHE FILEPATH "Font shipped with the web build")
set(MC_WEB_CONTENT_DIR "${CMAKE_SOURCE_DIR}/content" CACHE PATH "Content folder packed into the web build")
set(_mc_exports "_main,_mc_dump,_mc_texts,_mc_profile,_mc_replay,_mc_frame_count,_mc_scene_changes,_mc_write_file,_mc_save_now,_mc_is_started,_mc_recording,_mc_recording_replay,_mc_import_save,_mc_settings,_mc_play_cue,_mc_pulse,_mc_owns_data_folder,_mc_owns_data_folder_now,_mc_away,_malloc,_free")
# Only what the page uses goes in its JavaScript: WebGL 2 itself (no GLFW, no emulated ES 3 client arrays:
# the renderer draws from buffers), a browser's environment and its TextDecoder.
target_link_options(mealcourt PRIVATE
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sENVIRONMENT=web -sTEXTDECODER=2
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
# No file of the page is compiled for size alone: under LTO a header's inline functions keep whichever copy
# the linker meets first, so a few files at -Os slowed the game's updates by about 8 % (measured in the node
# runner, same objects).
