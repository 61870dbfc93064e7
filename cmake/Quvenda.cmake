# Project-wide helpers: one static library per source folder, warnings on our own code,
# the logic/ui split of every subsystem, and Qt Test executables registered with CTest.

option(QUVENDA_WERROR "Treat compiler warnings in our own code as errors (CI turns it on)" OFF)
# AddressSanitizer and UndefinedBehaviorSanitizer on everything built here, for runs of the
# readers of outside files in a build folder of their own; any finding aborts the run.
option(QUVENDA_SANITIZE "Build with -fsanitize=address,undefined" OFF)
if(QUVENDA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
# What every test runs with in such a build (scripts/test-sanitize.sh): leaks are findings too,
# and the first finding ends the test. A test may add options of its own after these.
set(QUVENDA_ASAN_OPTIONS "detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:strict_init_order=1"
    CACHE INTERNAL "")
set(QUVENDA_UBSAN_OPTIONS "print_stacktrace=1:halt_on_error=1" CACHE INTERNAL "")

# Linking on ELF platforms: a shared library none of our code refers to is not loaded at start
# (--as-needed), and the dynamic symbol tables are laid out for faster look-ups (-O1).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_link_options("LINKER:--as-needed" "LINKER:-O1")
endif()

# Linking with lld where the compiler can use it: the test executables each link most of the
# static libraries, and lld does that in a fraction of the time of the default linker. Without
# lld (or with QUVENDA_LLD=OFF) the system linker links as before.
option(QUVENDA_LLD "Link with lld when it is installed" ON)
if(QUVENDA_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" QUVENDA_HAVE_LLD)
  if(QUVENDA_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

function(quvenda_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow)
  if(QUVENDA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  set_property(GLOBAL APPEND PROPERTY QUVENDA_PCH_TARGETS ${target})
endfunction()

# Precompiled headers. Nearly every file of ours starts with the same Qt and standard headers,
# which are most of what the compiler reads (a file of a few lines including <QString> is some
# 130,000 lines once preprocessed). They are compiled once per kind of target and shared:
#   quvenda_pch_core     the standard headers and QtCore, for code that links no QtGui,
#   quvenda_pch_gui      the same and QtGui, for headless code that links QtGui,
#   quvenda_pch_widgets  the same and QtWidgets, for screens and the tests of screens.
# Each of our targets (every one that takes quvenda_warnings) reuses the one that matches its
# link closure, once all folders are configured. A precompiled header is only valid for files
# compiled with its macros; the QT_<module>_LIB macros of each set are those of its modules,
# and no header in these sets reads the macros of other modules (QtTest does, so it is left
# out and read by each test). Files still include what they use: the build must not depend
# on the precompiled headers (QUVENDA_PCH=OFF builds without them).
option(QUVENDA_PCH "Share precompiled Qt and standard headers between the targets" ON)
set(QUVENDA_PCH_STD <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstring> <exception>
    <functional> <limits> <map> <memory> <mutex> <optional> <stdexcept> <string> <utility> <vector>
    CACHE INTERNAL "")

function(_quvenda_pch_donor name libs headers)
  set(source "${CMAKE_BINARY_DIR}/generated/${name}.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "// The precompiled headers of ${name} (see Quvenda.cmake).\n")
  add_library(${name} STATIC "${source}")
  set_source_files_properties("${source}" PROPERTIES SKIP_AUTOGEN ON)
  target_link_libraries(${name} PRIVATE ${libs})
  target_compile_options(${name} PRIVATE -Wall -Wextra -Wshadow $<$<BOOL:${QUVENDA_WERROR}>:-Werror>
                                         # clang writes no time stamp, so that ccache can reuse the header
                                         $<$<CXX_COMPILER_ID:Clang>:-Xclang$<SEMICOLON>-fno-pch-timestamp>)
  target_precompile_headers(${name} PRIVATE ${QUVENDA_PCH_STD} ${headers})
endfunction()

function(_quvenda_assign_pch)
  if(NOT QUVENDA_PCH)
    return()
  endif()
  _quvenda_pch_donor(quvenda_pch_core Qt6::Core "<QtCore/QtCore>")
  _quvenda_pch_donor(quvenda_pch_gui "Qt6::Core;Qt6::Gui" "<QtCore/QtCore>;<QtGui/QtGui>")
  _quvenda_pch_donor(quvenda_pch_widgets "Qt6::Core;Qt6::Gui;Qt6::Widgets"
                     "<QtCore/QtCore>;<QtGui/QtGui>;<QtWidgets/QtWidgets>")
  get_property(targets GLOBAL PROPERTY QUVENDA_PCH_TARGETS)
  list(REMOVE_DUPLICATES targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    # Plugins are built with hidden symbols, which the shared headers are not.
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    set(closure "")
    _quvenda_collect_links(${target} closure)
    if(Qt6::Widgets IN_LIST closure)
      set(donor quvenda_pch_widgets)
    elseif(Qt6::Gui IN_LIST closure)
      set(donor quvenda_pch_gui)
    elseif(Qt6::Core IN_LIST closure)
      set(donor quvenda_pch_core)
    else()
      continue()
    endif()
    set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${donor})
  endforeach()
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
  set_property(TARGET ${name} PROPERTY QUVENDA_SOURCES "${sources}")
endfunction()

# Device plugins: small shared libraries of our own, each holding the code that needs one Qt
# module the start-up can do without (Multimedia, Bluetooth, Positioning), loaded through
# PluginLibrary when first used. They sit in plugins/ beside the program.
set(QUVENDA_PLUGIN_DIR "${CMAKE_BINARY_DIR}/src/plugins")

# quvenda_plugin(<name> FOR <library> SOURCES <files...> LIBS <libs...>)
# Builds the plugin <name> for the static <library> that loads it: everything linking that
# library has the plugin built too. A plugin links Qt only, never one of our static libraries
# (the program's copy of their state would not be the plugin's).
function(quvenda_plugin name)
  cmake_parse_arguments(ARG "" "FOR" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${QUVENDA_PLUGIN_DIR}"
                                           CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  quvenda_warnings(${name})
  if(ARG_FOR)
    add_dependencies(${ARG_FOR} ${name})
  endif()
endfunction()

# Libraries that may link Widgets can never be reached from a logic library.
set(QUVENDA_WIDGET_TARGETS Qt6::Widgets Qt6::PrintSupport Qt6::SvgWidgets Qt6::MultimediaWidgets
    Qt6::OpenGLWidgets CACHE INTERNAL "")

# quvenda_logic_library(<name> [RESOURCES ...] DEPS <libs...>)
# Stores, services and rules: headless and testable. Such a library links no widget library,
# directly or through its dependencies (checked when the build is configured), its objects
# are linked whole into a small executable without Widgets (so the linker refuses a widget
# used in it), and its files include no widget header and nothing from a ui/ folder (the
# CTest check "logic_includes").
function(quvenda_logic_library name)
  quvenda_library(${name} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY QUVENDA_LOGIC_LIBRARIES ${name})
  set(main "${CMAKE_CURRENT_BINARY_DIR}/${name}_nowidgets.cpp")
  file(WRITE "${main}" "int main() { return 0; }\n")
  add_executable(${name}_nowidgets "${main}")
  target_link_libraries(${name}_nowidgets PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  set_source_files_properties("${main}" PROPERTIES SKIP_AUTOGEN ON)
endfunction()

# quvenda_ui_library(<name> [PAGES <function>] [RESOURCES ...] DEPS <libs...>)
# Screens, dialogs and widgets of a subsystem (its ui/ folder), built on its logic library.
# PAGES names the subsystem's `void <function>()` that registers its pages and hooks; the page
# root calls every such function once before the first boot (quvenda_page_registrations).
function(quvenda_ui_library name)
  cmake_parse_arguments(ARG "" "PAGES" "" ${ARGN})
  quvenda_library(${name} ${ARG_UNPARSED_ARGUMENTS})
  set_property(GLOBAL APPEND PROPERTY QUVENDA_UI_LIBRARIES ${name})
  set_property(GLOBAL APPEND PROPERTY QUVENDA_UI_DIRS "${CMAKE_CURRENT_SOURCE_DIR}")
  if(ARG_PAGES)
    set_property(GLOBAL APPEND PROPERTY QUVENDA_PAGE_REGISTRARS "${name}:${ARG_PAGES}")
  endif()
endfunction()

# quvenda_page_registrations(<target>): gives <target> the function
# `void registerSubsystemPages()` (app/shell/ui/root/SubsystemPages.h), which calls the PAGES
# function of every ui library, in the order the folders are configured, and links them.
# Done once every folder is configured, so subsystems added later need no edit here.
function(quvenda_page_registrations target)
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\"
                                           CALL _quvenda_write_page_registrations ${target})")
endfunction()

function(_quvenda_write_page_registrations target)
  get_property(registrars GLOBAL PROPERTY QUVENDA_PAGE_REGISTRARS)
  set(declarations "")
  set(calls "")
  set(libraries "")
  foreach(entry IN LISTS registrars)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 library)
    list(GET parts 1 function)
    string(APPEND declarations "void ${function}();\n")
    string(APPEND calls "    ${function}();\n")
    list(APPEND libraries ${library})
  endforeach()
  set(file "${CMAKE_BINARY_DIR}/generated/SubsystemPages.cpp")
  # Quoted throughout: the semicolons of the C++ text must not split it into a list.
  string(CONCAT text "// Generated by quvenda_page_registrations() from the PAGES of every ui library.\n"
                     "#include \"app/shell/ui/root/SubsystemPages.h\"\n\n" "${declarations}" "\n"
                     "void registerSubsystemPages()\n{\n" "${calls}" "}\n")
  file(CONFIGURE OUTPUT "${file}" CONTENT "${text}" @ONLY)
  target_sources(${target} PRIVATE "${file}")
  set_source_files_properties("${file}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOGEN ON)
  if(libraries)
    target_link_libraries(${target} PUBLIC ${libraries})
  endif()
endfunction()

# Walks the link closure of every logic library once all folders are configured.
function(_quvenda_collect_links target out)
  set(seen ${${out}})
  if(target IN_LIST seen)
    return()
  endif()
  list(APPEND seen ${target})
  if(TARGET ${target})
    get_target_property(aliased ${target} ALIASED_TARGET)
    if(aliased)
      list(APPEND seen ${aliased})
      set(target ${aliased})
    endif()
    get_target_property(imported ${target} IMPORTED)
    set(links "")
    if(NOT imported)
      get_target_property(direct ${target} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link MATCHES "^\\$<" OR link MATCHES "^-")
        continue()
      endif()
      _quvenda_collect_links(${link} seen)
    endforeach()
  endif()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_quvenda_check_logic_links)
  get_property(logic GLOBAL PROPERTY QUVENDA_LOGIC_LIBRARIES)
  get_property(ui GLOBAL PROPERTY QUVENDA_UI_LIBRARIES)
  foreach(library IN LISTS logic)
    set(closure "")
    _quvenda_collect_links(${library} closure)
    foreach(forbidden IN LISTS QUVENDA_WIDGET_TARGETS ui)
      if(forbidden IN_LIST closure)
        message(FATAL_ERROR "Logic library ${library} reaches ${forbidden}: stores and services link no "
                            "widget library; move the widget code into a ui/ library.")
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _quvenda_check_logic_links)
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _quvenda_assign_pch)

# The include check: every file of every logic library, the widget headers of this Qt and the
# ui/ folders, handed to cmake/CheckLogicIncludes.cmake by CTest.
# quvenda_add_logic_include_check(<test name> [FILES <files...>]): FILES replaces the files of
# the logic libraries (the check's own test case).
function(quvenda_add_logic_include_check test)
  cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
  if(ARG_FILES)
    set(files ${ARG_FILES})
  else()
    get_property(logic GLOBAL PROPERTY QUVENDA_LOGIC_LIBRARIES)
    set(files "")
    foreach(library IN LISTS logic)
      get_target_property(sources ${library} QUVENDA_SOURCES)
      list(APPEND files ${sources})
    endforeach()
    list(FILTER files EXCLUDE REGEX "_empty\\.cpp$")
  endif()
  get_property(ui_dirs GLOBAL PROPERTY QUVENDA_UI_DIRS)
  set(widget_headers "")
  foreach(module Widgets PrintSupport SvgWidgets MultimediaWidgets OpenGLWidgets)
    if(TARGET Qt6::${module})
      get_target_property(dirs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
      foreach(dir IN LISTS dirs)
        if(dir MATCHES "/Qt${module}$" AND IS_DIRECTORY "${dir}")
          file(GLOB names RELATIVE "${dir}" "${dir}/*")
          list(APPEND widget_headers ${names})
        endif()
      endforeach()
    endif()
  endforeach()
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${test}_lists.cmake")
  file(WRITE "${list_file}" "set(LOGIC_FILES \"${files}\")\nset(WIDGET_HEADERS \"${widget_headers}\")\n"
                            "set(UI_DIRS \"${ui_dirs}\")\nset(SOURCE_ROOT \"${PROJECT_SOURCE_DIR}/src\")\n")
  add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -DLISTS=${list_file}
                                -P "${PROJECT_SOURCE_DIR}/cmake/CheckLogicIncludes.cmake")
endfunction()

# quvenda_test(<name> SOURCES <files...> LIBS <libs...> [WIDGETS] [SQLITE_ONLY])
# Every test runs on the offscreen platform, whose one screen is a 1366 x 768 laptop's
# (tests/support/offscreen-1366x768.json) rather than Qt's default square: a screen test
# measures what fits where a shop's screen ends. A test that needs other screens sets
# QT_QPA_PLATFORM itself before it makes its application. WIDGETS marks a screen test.
# A headless test that opens a database (its sources name TestDataDir or a *Fixture.h) and
# links no screen library joins the database set: CTest label "database" and the build target
# `database_tests`, which scripts/test-mysql.sh builds and runs against a MariaDB server.
# SQLITE_ONLY keeps a test about SQLite files (modes, WAL, recovery) out of that set.
function(quvenda_test name)
  cmake_parse_arguments(ARG "WIDGETS;SQLITE_ONLY" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quvenda_testsupport ${ARG_LIBS} Qt6::Test)
  quvenda_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set(env "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/support/offscreen-1366x768.json")
  # Every row read of a column the row does not have ends the test, naming the statement.
  list(APPEND env "QUVENDA_CHECKED_ROWS=1")
  list(APPEND env "QUVENDA_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
  if(QUVENDA_SANITIZE)
    # A sanitized test runs several times slower: Qt Test's own limit of a test function
    # (five minutes) follows the test's.
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=${QUVENDA_ASAN_OPTIONS}"
                                                          "UBSAN_OPTIONS=${QUVENDA_UBSAN_OPTIONS}"
                                                          "QTEST_FUNCTION_TIMEOUT=1500000")
    set_tests_properties(${name} PROPERTIES TIMEOUT 1500)
  endif()
  if(ARG_WIDGETS OR ARG_SQLITE_ONLY)
    return()
  endif()
  foreach(library IN LISTS ARG_LIBS)
    if(library MATCHES "_ui$|^quvenda_(host_print|print_engine|shell_pages|shell_root)$")
      return()
    endif()
  endforeach()
  foreach(source IN LISTS ARG_SOURCES)
    set(path "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
    if(EXISTS "${path}")
      file(STRINGS "${path}" uses REGEX "TestDataDir|Fixture\\.h")
      if(uses)
        set_property(TEST ${name} APPEND PROPERTY LABELS database)
        set_property(GLOBAL APPEND PROPERTY QUVENDA_DATABASE_TESTS ${name})
        return()
      endif()
    endif()
  endforeach()
endfunction()

# quvenda_test_shards(<test> <function> <count>): the long test function of <test> shared out
# over <count> runs that CTest may run side by side. Run k reads QUVENDA_TEST_SHARD=k/<count>
# and takes every <count>-th case from k (the test itself picks them); <test> keeps its other
# functions and shard 0, the runs <test>_shard<k> only <function>.
function(quvenda_test_shards name function count)
  get_test_property(${name} ENVIRONMENT env)
  get_test_property(${name} TIMEOUT timeout)
  get_test_property(${name} LABELS labels)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "QUVENDA_TEST_SHARD=0/${count}")
  math(EXPR last "${count} - 1")
  foreach(shard RANGE 1 ${last})
    add_test(NAME ${name}_shard${shard} COMMAND ${name} ${function})
    set_tests_properties(${name}_shard${shard} PROPERTIES ENVIRONMENT "${env};QUVENDA_TEST_SHARD=${shard}/${count}"
                                                          TIMEOUT ${timeout})
    if(labels)
      set_tests_properties(${name}_shard${shard} PROPERTIES LABELS "${labels}")
    endif()
  endforeach()
endfunction()

# quvenda_database_test_target(): the target `database_tests` building every test of the
# database set (called once all test folders are configured).
function(quvenda_database_test_target)
  get_property(tests GLOBAL PROPERTY QUVENDA_DATABASE_TESTS)
  add_custom_target(database_tests)
  if(tests)
    add_dependencies(database_tests ${tests})
  endif()
endfunction()

# The layer check: libraries that sit below another link it neither directly nor through their
# dependencies, and none of their files includes a header of its folder (an include that
# compiles through the shared include root would tie them to it all the same).
# quvenda_add_layer_check(<test> BELOW <library> FOLDER <include prefix> LIBRARIES <libs...>)
# The link closures are taken when the build is configured; CTest runs cmake/CheckLayer.cmake.
function(quvenda_add_layer_check test)
  cmake_parse_arguments(ARG "" "BELOW;FOLDER" "LIBRARIES" ${ARGN})
  set(text "set(BELOW \"${ARG_BELOW}\")\nset(FOLDER \"${ARG_FOLDER}\")\nset(LIBRARIES \"${ARG_LIBRARIES}\")\n")
  foreach(library IN LISTS ARG_LIBRARIES)
    set(closure "")
    _quvenda_collect_links(${library} closure)
    list(REMOVE_ITEM closure ${library})
    get_target_property(sources ${library} QUVENDA_SOURCES)
    list(FILTER sources EXCLUDE REGEX "_empty\\.cpp$")
    string(APPEND text "set(LINKS_${library} \"${closure}\")\nset(FILES_${library} \"${sources}\")\n")
  endforeach()
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${test}_lists.cmake")
  file(WRITE "${list_file}" "${text}")
  add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -DLISTS=${list_file} -P "${PROJECT_SOURCE_DIR}/cmake/CheckLayer.cmake")
endfunction()
