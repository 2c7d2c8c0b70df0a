# The browser build's libraries, in place of the desktop's find_package calls: Bullet compiled from
# its Debian source package (scripts/setup.sh --web fetches it), the header-only GLM, nlohmann-json
# and stb from the host's /usr/include. Those are reached through a folder of links, never through
# -I/usr/include, whose C headers would shadow emscripten's own.

set(STILLSHOT_BULLET_SOURCE "${CMAKE_SOURCE_DIR}/build-web/bullet-source" CACHE PATH
    "Bullet's unpacked source package (scripts/setup.sh --web fetches it)")
if(NOT EXISTS "${STILLSHOT_BULLET_SOURCE}/src/btBulletDynamicsCommon.h")
  message(FATAL_ERROR "no Bullet source at ${STILLSHOT_BULLET_SOURCE}: run scripts/setup.sh --web first")
endif()

set(HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${HOST_HEADERS}")
foreach(folder glm nlohmann stb)
  if(NOT EXISTS "/usr/include/${folder}")
    message(FATAL_ERROR "/usr/include/${folder} is missing: run scripts/setup.sh")
  endif()
  file(CREATE_LINK "/usr/include/${folder}" "${HOST_HEADERS}/${folder}" SYMBOLIC)
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE "${HOST_HEADERS}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${HOST_HEADERS}")

# Only the three libraries the engine links; Bullet's own build would also make its demos and tools.
# Its code is not ours: it is compiled without warnings and without C++ exceptions.
set(BULLET_LIBRARIES)
foreach(part BulletDynamics BulletCollision LinearMath)
  file(GLOB_RECURSE part_sources "${STILLSHOT_BULLET_SOURCE}/src/${part}/*.cpp")
  add_library(web_${part} STATIC ${part_sources})
  target_include_directories(web_${part} SYSTEM PUBLIC "${STILLSHOT_BULLET_SOURCE}/src")
  target_compile_options(web_${part} PRIVATE -w)
  list(APPEND BULLET_LIBRARIES web_${part})
endforeach()
set(BULLET_INCLUDE_DIRS "${STILLSHOT_BULLET_SOURCE}/src")
