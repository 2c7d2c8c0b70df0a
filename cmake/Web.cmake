# The browser build (emcmake; scripts/web.sh): the engine, the game and the assets as a page, its
# .js, .wasm and preloaded .data in the build folder, and the unit tests that need no window as
# Node programs. Included by the top CMakeLists.txt after the platform and game libraries.

# Our code throws load errors and usage errors: without -fexceptions a throw aborts. A routine
# handing control to the routine it awaits (or back) is a tail call, which WebAssembly has only
# with its tail-call feature (Chrome 112, Firefox 121, Safari 18.2, Node 20 and later). Only those
# required tail calls are made: clang 14 also turns ordinary calls that pass a struct by value
# into tail calls, which free the caller's copy of the struct before the callee reads it (a ray's
# origin arrived as garbage).
set(WEB_FLAGS -fexceptions -mtail-call -fno-optimize-sibling-calls)
# libc++ 13 has coroutines only as std::experimental (platform/core/Coroutine.h names them into
# std), which clang 14 reports as deprecated at every coroutine.
target_compile_options(stillshot_platform PUBLIC ${WEB_FLAGS} -Wno-deprecated-experimental-coroutine)
target_link_options(stillshot_platform PUBLIC ${WEB_FLAGS} -sALLOW_MEMORY_GROWTH=1)

# The renderer, the same sources as on the desktop, on WebGL2 (OpenGL ES 3.0). Its font is
# preloaded with the assets.
set(WEB_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
file(GLOB RENDER_SOURCES CONFIGURE_DEPENDS src/frontend/*.cpp)
add_library(stillshot_render STATIC ${RENDER_SOURCES})
target_link_libraries(stillshot_render PUBLIC stillshot_platform)
target_compile_definitions(stillshot_render PRIVATE STILLSHOT_FONT_FILE="/fonts/DejaVuSans.ttf")
stillshot_precompile(stillshot_render REUSE_FROM stillshot_platform)

# The program's shared parts (the game's types, the start scene, runs and their options), less
# the desktop's command line and window.
file(GLOB APP_SOURCES CONFIGURE_DEPENDS src/app/*.cpp)
list(FILTER APP_SOURCES EXCLUDE REGEX ".*/(main|CommandLine|PlayCommand)\\.cpp$")
add_library(stillshot_app_core STATIC ${APP_SOURCES})
target_link_libraries(stillshot_app_core PUBLIC stillshot_game)
target_compile_definitions(stillshot_app_core PRIVATE STILLSHOT_SOURCE_ASSETS="/assets"
  STILLSHOT_VERSION="${PROJECT_VERSION}")
stillshot_precompile(stillshot_app_core REUSE_FROM stillshot_platform)

# The page's program: stillshot.js and stillshot.wasm, with the assets and the font in
# stillshot.data, and the hand-written page beside them. Linked to .js (not .html): the page is
# ours, and -O2's minifier fails on emscripten's generated page.
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS src/frontend/web/*.cpp src/web/*.cpp)
list(FILTER WEB_SOURCES EXCLUDE REGEX ".*/NodeRun\\.cpp$")
add_executable(stillshot_web ${WEB_SOURCES})
target_link_libraries(stillshot_web PRIVATE stillshot_app_core stillshot_render)
set_target_properties(stillshot_web PROPERTIES OUTPUT_NAME stillshot SUFFIX .js)
stillshot_precompile(stillshot_web REUSE_FROM stillshot_platform)
target_link_options(stillshot_web PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sEXPORTED_FUNCTIONS=_main,_stillshot_enemy_points,_stillshot_element_point,_stillshot_frames,_stillshot_pixel_scale
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  -sINITIAL_MEMORY=67108864 -lidbfs.js
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${WEB_FONT_FILE}@/fonts/DejaVuSans.ttf")
set_property(TARGET stillshot_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/web/index.html)
add_custom_command(TARGET stillshot_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/src/web/index.html ${CMAKE_BINARY_DIR}/index.html)

# `stillshot run` for Node, on the host's files: the same level with the same input as the native
# program, for comparing their traces.
add_executable(stillshot_node src/web/NodeRun.cpp)
target_link_libraries(stillshot_node PRIVATE stillshot_app_core)
target_link_options(stillshot_node PRIVATE -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1)
set_target_properties(stillshot_node PROPERTIES OUTPUT_NAME stillshot-run SUFFIX .js)
stillshot_precompile(stillshot_node REUSE_FROM stillshot_platform)

if(STILLSHOT_TESTS)
  enable_testing()
  include(cmake/WebTests.cmake)
endif()
