# With BRINDLE_STATIC_RUNTIME, a library found through pkg-config is linked
# from its archive (Debian's -dev package ships one beside the shared form), so
# the programs need nothing of it at run time. Without an archive the shared
# form stays.
#
#   brindle_link_archive(PkgConfig::VTERM libvterm.a ${VTERM_LIBRARY_DIRS})
function(brindle_link_archive target archive)
  if(NOT BRINDLE_STATIC_RUNTIME)
    return()
  endif()
  string(MAKE_C_IDENTIFIER "BRINDLE_${archive}" variable)
  string(TOUPPER ${variable} variable)
  find_library(${variable} NAMES ${archive} HINTS ${ARGN})
  if(${variable})
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES ${${variable}})
  endif()
endfunction()

# Fuzz targets: with -DBRINDLE_FUZZ=ON (clang), every <folder>/fuzz/<name>_fuzz.cpp
# becomes bin/<name>_fuzz, a libFuzzer binary linked with the folder's library.
# Its seed inputs are in <folder>/fuzz/<name>_corpus/; scripts/fuzz runs them all.
function(brindle_fuzz_targets library)
  if(NOT BRINDLE_FUZZ)
    return()
  endif()
  file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  foreach(source ${fuzz_sources})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${library})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
endfunction()

# A test program joins the tests: each of its tests on its own on Linux; on
# Windows, where every run starts wine, the program as one test.
function(brindle_add_tests target)
  if(WIN32)
    add_test(NAME ${target} COMMAND ${target})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "BRINDLE_BIN_DIR=${BRINDLE_BIN_DIR}")
  endif()
endfunction()

# On Windows a program starts in the host's own entry (its arguments in
# UTF-8, binary standard streams, the console's control events taken), which
# then calls its main(); and the C library's writing calls come first to the
# host, which writes standard output and error on the console as whole text.
# Elsewhere main() is the entry and the C library writes everything.
function(brindle_host_start target)
  if(WIN32)
    target_link_options(${target} PRIVATE -Wl,--wrap=main
                        -Wl,--wrap=__mingw_vfprintf,--wrap=fputs,--wrap=puts,--wrap=fputc,--wrap=putc
                        -Wl,--wrap=putchar,--wrap=fwrite,--wrap=fflush)
  endif()
endfunction()

# One folder of the suite: every .cpp that is neither a test (*_test.cpp) nor a
# program's entry (<program>.cpp) goes into the folder's library, which the
# programs and the folder's tests link.
#
#   brindle_folder(PROGRAMS klir)              # klir/klir.cpp holds main()
#   brindle_folder(PROGRAMS kantrel loftrim)   # two programs on one library
function(brindle_folder)
  cmake_parse_arguments(ARG "" "" "PROGRAMS;LIBRARIES" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(REMOVE_ITEM sources ${tests} "")
  if(WIN32)
    brindle_windows_tests(tests ${tests})
  endif()
  foreach(program ${ARG_PROGRAMS})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${program}.cpp)
  endforeach()

  set(library ${folder}_lib)
  if(sources)
    add_library(${library} STATIC ${sources})
  else()
    add_library(${library} INTERFACE)
  endif()
  if(sources)
    target_link_libraries(${library} PUBLIC brindle_common ${ARG_LIBRARIES})
    target_include_directories(${library} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  else()
    target_link_libraries(${library} INTERFACE brindle_common ${ARG_LIBRARIES})
    target_include_directories(${library} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
  endif()

  set(programs "")
  foreach(program ${ARG_PROGRAMS})
    # A program joins the build once its entry file exists.
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${program}.cpp)
      continue()
    endif()
    list(APPEND programs ${program})
    add_executable(${program} ${CMAKE_CURRENT_SOURCE_DIR}/${program}.cpp)
    target_link_libraries(${program} PRIVATE ${library})
    brindle_host_start(${program})
    if(BRINDLE_STATIC_RUNTIME)
      # Only the C library is left for the loader (see the top CMakeLists.txt);
      # --as-needed drops libm, which the programs do not call.
      target_link_options(${program} PRIVATE -static-libstdc++ -static-libgcc -Wl,--as-needed)
    endif()
    install(TARGETS ${program} RUNTIME DESTINATION bin)
  endforeach()

  brindle_fuzz_targets(${library})

  if(tests)
    add_executable(${folder}_test ${tests})
    target_link_libraries(${folder}_test PRIVATE ${library} ${BRINDLE_TESTING} GTest::gtest_main GTest::gmock)
    if(programs)
      add_dependencies(${folder}_test ${programs})
    endif()
    brindle_add_tests(${folder}_test)
  endif()
endfunction()
