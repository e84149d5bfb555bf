# SPDX-License-Identifier: GPL-3.0-or-later
# The browser build: the program with the web front-end, linked with Asyncify so the
# program's waits become sleeps of the page. Configured by scripts/web.sh with emcmake;
# MIRDA_WEB_GAME_DIR names the default game directory (built by the native tree) that is
# packed into the site.
set(MIRDA_WEB_GAME_DIR "" CACHE PATH "Default game directory packed into the site")
if(NOT MIRDA_WEB_GAME_DIR)
  message(FATAL_ERROR "MIRDA_WEB_GAME_DIR must name the default game directory")
endif()

set(MIRDA_WEB_SOURCES
  ${CMAKE_SOURCE_DIR}/src/host/web.cpp
  ${CMAKE_SOURCE_DIR}/src/host/web_png.cpp
  ${CMAKE_SOURCE_DIR}/src/host/script.cpp
  ${CMAKE_SOURCE_DIR}/src/host/game_dir.cpp)
add_executable(mirda ${MIRDA_WEB_SOURCES})
target_link_libraries(mirda PRIVATE mirda_system)
target_compile_options(mirda_system PRIVATE -Os -Wno-format-zero-length)
target_compile_options(mirda PRIVATE -Os)
set_target_properties(mirda PROPERTIES SUFFIX ".js")

file(GLOB_RECURSE MIRDA_WEB_GAME_FILES CONFIGURE_DEPENDS ${MIRDA_WEB_GAME_DIR}/*)
set(MIRDA_WEB_JS ${CMAKE_SOURCE_DIR}/web/mirda-web.js)
set(MIRDA_WEB_LIB ${CMAKE_SOURCE_DIR}/web/library_mirda.js)
set_property(TARGET mirda APPEND PROPERTY LINK_DEPENDS ${MIRDA_WEB_JS} ${MIRDA_WEB_LIB} ${MIRDA_WEB_GAME_FILES})
target_link_options(mirda PRIVATE
  -Os
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sTOTAL_STACK=4194304
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=FS
  -sEXPORTED_FUNCTIONS=_main,_web_close_request,_web_ticks,_web_sound_pull,_web_toggle_mute,_web_sounds_arrived,_malloc,_free
  -lidbfs.js
  --pre-js ${MIRDA_WEB_JS}
  --js-library ${MIRDA_WEB_LIB}
  --preload-file ${MIRDA_WEB_GAME_DIR}@/default
  --exclude-file ${MIRDA_WEB_GAME_DIR}/.built)
