# The unit tests that need no window, built for Node with the browser build's toolchain and run on
# the host's files (NODERAWFS): the engine's tests whole, and the game's tests less those that
# drive the desktop window or start the native program. GoogleTest is compiled from Debian's
# source (libgtest-dev ships it).
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(gtest_target gtest gtest_main gmock)
  target_compile_options(${gtest_target} PRIVATE -fexceptions -w)
endforeach()

# The test programs' code is compiled as the page's (-O2); linked at -O1 they skip binaryen's
# whole-program optimisation, which only shrinks them and takes most of their link (the game's
# tests: 31 s at -O2, 2 s at -O1, on one core).
set(WEB_TEST_LINK_OPTIONS -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -O1)
set(WEB_TEST_DEFINITIONS
  STILLSHOT_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
  STILLSHOT_SOURCE_ASSETS="${CMAKE_SOURCE_DIR}/assets"
  STILLSHOT_SOURCE_TREE="${CMAKE_SOURCE_DIR}/src"
  STILLSHOT_BINARY="no native program in the browser build"
  STILLSHOT_VERSION="${PROJECT_VERSION}")

add_library(web_test_support STATIC tests/support/TemporaryFolder.cpp tests/support/TestEngine.cpp)
target_include_directories(web_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(web_test_support PUBLIC stillshot_platform gtest gmock)
target_compile_definitions(web_test_support PUBLIC ${WEB_TEST_DEFINITIONS})
stillshot_precompile(web_test_support <gtest/gtest.h> <gmock/gmock.h>)

# A test file stays out when it needs what Node has not: a window, GL, the native program, or
# child processes of its own.
function(web_runnable_tests out)
  set(runnable)
  foreach(source ${ARGN})
    file(STRINGS ${source} needs_native REGEX "ProgramRun|STILLSHOT_BINARY|LevelFight|frontend/|fork\\(|prctl|popen")
    if(NOT needs_native)
      list(APPEND runnable ${source})
    endif()
  endforeach()
  set(${out} ${runnable} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE platform_test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/platform/*.cpp)
web_runnable_tests(WEB_PLATFORM_TESTS ${platform_test_sources})
add_executable(web_platform_tests ${WEB_PLATFORM_TESTS})
target_link_libraries(web_platform_tests PRIVATE web_test_support gtest_main)
target_link_options(web_platform_tests PRIVATE ${WEB_TEST_LINK_OPTIONS})
stillshot_precompile(web_platform_tests REUSE_FROM web_test_support)

file(GLOB_RECURSE game_test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.cpp)
# The soak is a long native run of its own (ctest --preset soak), not a unit test.
list(FILTER game_test_sources EXCLUDE REGEX "/tests/(platform|frontend|app|scripts|soak)/|/tests/support/(TemporaryFolder|TestEngine)")
web_runnable_tests(WEB_GAME_TESTS ${game_test_sources})
add_executable(web_game_tests ${WEB_GAME_TESTS})
target_link_libraries(web_game_tests PRIVATE web_test_support stillshot_app_core gtest_main)
target_link_options(web_game_tests PRIVATE ${WEB_TEST_LINK_OPTIONS})
stillshot_precompile(web_game_tests REUSE_FROM web_test_support)

# The renderer's plain arithmetic that needs no GL (the page's pixel-scale controller).
add_executable(web_frontend_tests tests/frontend/PixelScaleControllerTest.cpp)
target_link_libraries(web_frontend_tests PRIVATE web_test_support stillshot_render gtest_main)
target_link_options(web_frontend_tests PRIVATE ${WEB_TEST_LINK_OPTIONS})
stillshot_precompile(web_frontend_tests REUSE_FROM web_test_support)

# GoogleTest cannot capture the standard error of a Node program, which Log's echo case reads.
set(web_different_filter Log.EchoWritesOneLinePerMessageToStandardError)
foreach(tests web_platform_tests web_game_tests web_frontend_tests)
  add_test(NAME ${tests} COMMAND node $<TARGET_FILE:${tests}> --gtest_filter=-${web_different_filter})
endforeach()
