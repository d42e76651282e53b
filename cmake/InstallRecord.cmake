# The first install step. When BRINDLE_INSTALL_RECORD names a file, writes into
# it, one a line, every directory that the install is about to create: the
# destination directories in brindle_install_dirs (relative to the prefix) and
# each of their parents that does not exist yet.
if(NOT DEFINED ENV{BRINDLE_INSTALL_RECORD})
  return()
endif()
set(created "")
foreach(dir ${brindle_install_dirs})
  set(path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${dir}")
  while(NOT EXISTS "${path}")
    list(APPEND created "${path}")
    get_filename_component(path "${path}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES created)
list(JOIN created "\n" lines)
if(lines)
  string(APPEND lines "\n")
endif()
file(WRITE "$ENV{BRINDLE_INSTALL_RECORD}" "${lines}")
