# What makes the build cheaper without changing what it makes.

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
