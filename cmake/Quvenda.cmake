# Project-wide helpers: one static library per source folder, warnings on our own code,
# and Qt Test executables registered with CTest.

function(quvenda_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# quvenda_library(<name> [RESOURCES file.qrc...] DEPS <libs...>)
# Collects every *.cpp/*.h below the calling folder (sub-folders such as ui/ included), so
# that adding a class needs no build-file edit. A sub-folder with a CMakeLists.txt of its own
# is a library of its own and is left out.
function(quvenda_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;RESOURCES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  file(GLOB_RECURSE nested LIST_DIRECTORIES false "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  foreach(lists IN LISTS nested)
    get_filename_component(dir "${lists}" DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${dir}/")
  endforeach()
  if(NOT sources)
    # A folder whose classes are still to come builds an empty library.
    set(placeholder "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${placeholder}" "// no classes yet\nnamespace {}\n")
    list(APPEND sources "${placeholder}")
  endif()
  add_library(${name} STATIC ${sources} ${ARG_RESOURCES})
  set_source_files_properties(${placeholder} PROPERTIES SKIP_AUTOGEN ON)
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  quvenda_warnings(${name})
endfunction()

# quvenda_test(<name> SOURCES <files...> LIBS <libs...> [WIDGETS])
# WIDGETS runs the test on the offscreen platform.
function(quvenda_test name)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quvenda_testsupport ${ARG_LIBS} Qt6::Test)
  quvenda_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set(env "QT_QPA_PLATFORM=offscreen")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()
