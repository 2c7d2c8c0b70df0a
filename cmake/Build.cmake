# What makes the build cheaper without changing what it makes: precompiled headers for the heavy
# standard and third-party headers most sources include, and a faster linker where one is installed.

# Nearly every source reaches these through the engine's headers (the trace and JSON files through
# nlohmann-json, the math through GLM, physics through Bullet), and reads them again in every
# compile: a fifth of a game source's -O2 compile, more at -O1 and in the tests (GoogleTest).
set(STILLSHOT_PCH_HEADERS
  <algorithm> <array> <cmath> <cstdint> <filesystem> <fstream> <functional> <map> <memory>
  <optional> <set> <sstream> <string> <string_view> <unordered_map> <utility> <vector>
  <nlohmann/json.hpp> <btBulletDynamicsCommon.h>
  <glm/glm.hpp> <glm/gtc/quaternion.hpp> <glm/gtc/matrix_transform.hpp>)

# GCC 12 loses, for code it read from a precompiled header, that the code is the standard
# library's: its bounds and overflow warnings then fire falsely inside std::string's inlined
# copies, where they are otherwise silent (the objects are the same with and without the header).
# Only a build with precompiled headers goes without them; STILLSHOT_PCH=OFF keeps them.
set(STILLSHOT_PCH_GCC_QUIET -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)

# stillshot_precompile(TARGET [REUSE_FROM OTHER] [HEADERS...]): TARGET's sources start with the
# common headers (and HEADERS), compiled once; with REUSE_FROM it uses OTHER's compiled header,
# which needs the same compiler flags and the same definitions of every macro those headers read.
function(stillshot_precompile target)
  if(NOT STILLSHOT_PCH)
    return()
  endif()
  cmake_parse_arguments(PCH "" "REUSE_FROM" "" ${ARGN})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE ${STILLSHOT_PCH_GCC_QUIET})
  endif()
  if(PCH_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${PCH_REUSE_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${STILLSHOT_PCH_HEADERS} ${PCH_UNPARSED_ARGUMENTS})
  endif()
endfunction()

# mold (scripts/setup.sh installs it), else lld, else the system's default linker: the same
# programs, linked in a fraction of the time. The browser build links with emscripten's own.
option(STILLSHOT_FAST_LINKER "Link with mold or lld when installed" ON)
if(STILLSHOT_FAST_LINKER AND NOT EMSCRIPTEN)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=mold STILLSHOT_HAVE_MOLD)
  if(STILLSHOT_HAVE_MOLD)
    add_link_options(-fuse-ld=mold)
  else()
    check_linker_flag(CXX -fuse-ld=lld STILLSHOT_HAVE_LLD)
    if(STILLSHOT_HAVE_LLD)
      add_link_options(-fuse-ld=lld)
    endif()
  endif()
endif()
