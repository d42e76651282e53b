# What the Windows cross build brings along (cmake/mingw-w64-x86_64.cmake):
# GoogleTest built from Debian's source in /usr/src/googletest, and libvterm
# and libdeflate built from Debian's source packages, which make windows
# unpacks into the build directory (BRINDLE_VTERM_SOURCE,
# BRINDLE_DEFLATE_SOURCE).
enable_language(C)

set(BRINDLE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${BRINDLE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

set(BRINDLE_VTERM_SOURCE "" CACHE PATH "libvterm's unpacked source package")
if(NOT EXISTS ${BRINDLE_VTERM_SOURCE}/include/vterm.h)
  message(FATAL_ERROR "libvterm's source is not at BRINDLE_VTERM_SOURCE='${BRINDLE_VTERM_SOURCE}' (make windows fetches it)")
endif()
file(GLOB vterm_sources ${BRINDLE_VTERM_SOURCE}/src/*.c)
add_library(brindle_vterm STATIC ${vterm_sources})
target_include_directories(brindle_vterm SYSTEM PUBLIC ${BRINDLE_VTERM_SOURCE}/include
                           PRIVATE ${BRINDLE_VTERM_SOURCE}/src)
target_compile_options(brindle_vterm PRIVATE -w)
add_library(PkgConfig::VTERM ALIAS brindle_vterm)

set(BRINDLE_DEFLATE_SOURCE "" CACHE PATH "libdeflate's unpacked source package")
if(NOT EXISTS ${BRINDLE_DEFLATE_SOURCE}/libdeflate.h)
  message(FATAL_ERROR "libdeflate's source is not at BRINDLE_DEFLATE_SOURCE='${BRINDLE_DEFLATE_SOURCE}' (make windows fetches it)")
endif()
file(GLOB deflate_sources ${BRINDLE_DEFLATE_SOURCE}/lib/*.c ${BRINDLE_DEFLATE_SOURCE}/lib/x86/*.c)
add_library(brindle_deflate STATIC ${deflate_sources})
target_include_directories(brindle_deflate SYSTEM PUBLIC ${BRINDLE_DEFLATE_SOURCE})
target_compile_options(brindle_deflate PRIVATE -w)
add_library(PkgConfig::DEFLATE ALIAS brindle_deflate)

# Tests that cannot run on Windows (a pseudo-terminal, fork, POSIX calls of
# their own) stay out of its build; their programs' end-to-end tests run from
# the Linux build against the Windows programs under wine (scripts/test-windows).
function(brindle_windows_tests out)
  set(kept "")
  foreach(test ${ARGN})
    file(STRINGS ${test} posix REGEX "#include [<\"](unistd|fcntl|sys/|termios|pty|dirent|signal|pwd|grp|langinfo|testing/)")
    if(NOT posix)
      list(APPEND kept ${test})
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()
