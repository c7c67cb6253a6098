# Build conventions shared by every library.
#
# A top-level library folder calls vandu_library(<name>). Each of its subfolders with a
# CMakeLists.txt is an area: vandu_area(DEPS ...) makes the static library <name>-<area> from
# every .cpp under that folder. The top-level target <name> links all of its areas.
#
# Tests live in <library>/tests/<area>/: *_test.cpp are unit tests, *_itest.cpp integration tests
# (they start a server or a process), *_slowtest.cpp slow tests, *_guitest.cpp tests that need a
# display (label gui; each runs under testing/gui/run-gui-test: its own Xvfb and session bus). Each kind becomes one executable
# linked with the area's library; tests/<area>/CMakeLists.txt may call vandu_tests(DEPS ...) to
# add libraries. Fuzz targets live in <library>/fuzz/<area>_<name>_fuzz.cpp.

set(VANDU_SHARED_DIR "${PROJECT_SOURCE_DIR}/../shared" CACHE PATH "The shared folder beside the checkout")

# Unity builds: each library area, test program and program compiles its files in batches of
# VANDU_UNITY_BATCH, one translation unit a batch, so the headers and templates that the files of
# a target share are parsed and instantiated once a batch rather than once a file (about half the
# compile time of a cold build). The files of a target therefore share one namespace scope: names
# at file scope, also in an unnamed namespace, must differ between the files of a target.
# -DVANDU_UNITY=OFF compiles file by file (to find which file a name clash or an include is missing in).
option(VANDU_UNITY "Compile the files of each target in batches (unity build)" ON)
set(VANDU_UNITY_BATCH 8 CACHE STRING "Files per batch of a unity build")

function(vandu_unity target)
  if(VANDU_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VANDU_UNITY_BATCH})
    # A batch includes its files, so GCC takes a class of a .cpp that holds a member of a type in
    # an unnamed namespace for one defined in a header, and warns; it is not one.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endfunction()

function(vandu_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(VANDU_WERROR)
    # GCC 12 reports false "may be used uninitialized" through std::variant and std::optional
    # moves at -O2; it stays a warning.
    target_compile_options(${target} PRIVATE -Werror -Wno-error=maybe-uninitialized)
  endif()
endfunction()

# A test program's own files compile at -O1 in an optimized build: about a quarter less compile
# time than -O2, for the same checks. The libraries it links, the code under test, stay at the
# build type's -O2, as shipped; -O1 here comes after it on the command line, and the last wins.
function(vandu_test_optimization target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
endfunction()

macro(vandu_library name)
  set(VANDU_LIB ${name})
  string(REGEX REPLACE "^nuvex-" "" VANDU_LIB_SHORT ${name})
  add_library(${name} INTERFACE)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child IN LISTS _children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child}
       AND NOT _child STREQUAL "tests" AND NOT _child STREQUAL "fuzz"
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
  if(VANDU_TESTS AND IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB _tdirs LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/tests/*)
    list(SORT _tdirs)
    foreach(_t IN LISTS _tdirs)
      set(_tdir ${CMAKE_CURRENT_SOURCE_DIR}/tests/${_t})
      if(IS_DIRECTORY ${_tdir})
        # Clear what an earlier implied test folder left, so vandu_tests() in a folder's own
        # CMakeLists.txt takes its area from that folder.
        unset(VANDU_TEST_AREA)
        unset(VANDU_TEST_DIR)
        if(EXISTS ${_tdir}/CMakeLists.txt)
          add_subdirectory(tests/${_t})
        else()
          set(VANDU_TEST_AREA ${_t})
          set(VANDU_TEST_DIR ${_tdir})
          vandu_tests()
        endif()
      endif()
    endforeach()
  endif()
  if(VANDU_FUZZ AND IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
    file(GLOB _fuzzers ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
    foreach(_f IN LISTS _fuzzers)
      get_filename_component(_fname ${_f} NAME_WE)
      # The area is the longest leading run of words naming one (tool_json_read_fuzz: tool_json).
      string(REPLACE "_" ";" _fwords ${_fname})
      set(_fprefix "")
      set(_farea "")
      foreach(_w IN LISTS _fwords)
        if(_fprefix STREQUAL "")
          set(_fprefix ${_w})
        else()
          set(_fprefix ${_fprefix}_${_w})
        endif()
        if(TARGET ${name}-${_fprefix})
          set(_farea ${_fprefix})
        endif()
      endforeach()
      add_executable(${name}-${_fname} ${_f})
      target_compile_options(${name}-${_fname} PRIVATE -fsanitize=fuzzer,address)
      target_link_options(${name}-${_fname} PRIVATE -fsanitize=fuzzer,address)
      target_link_libraries(${name}-${_fname} PRIVATE ${name}-${_farea})
    endforeach()
  endif()
endmacro()

# vandu_area([NAME area] [DEPS libs...]) inside <library>/<area>/CMakeLists.txt; NAME replaces the
# folder's name where two folders of a library share one (nuvex-core/capture, manager/capture).
function(vandu_area)
  cmake_parse_arguments(A "" "NAME" "DEPS" ${ARGN})
  get_filename_component(_area ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(A_NAME)
    set(_area ${A_NAME})
  endif()
  set(_target ${VANDU_LIB}-${_area})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_srcs)
    add_library(${_target} STATIC ${_srcs})
    target_include_directories(${_target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${_target} PUBLIC ${A_DEPS})
    vandu_warnings(${_target})
    vandu_unity(${_target})
  else()
    add_library(${_target} INTERFACE)
    target_include_directories(${_target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${_target} INTERFACE ${A_DEPS})
  endif()
  target_link_libraries(${VANDU_LIB} INTERFACE ${_target})
endfunction()

# vandu_tests([DEPS libs...] [UNDER lib] [RESOURCE_LOCK name] [LAUNCHER program]) inside
# <library>/tests/<area>/CMakeLists.txt (or implied). UNDER names the library the tests exercise
# when the folder's name is no area's; RESOURCE_LOCK keeps the tests from running beside others
# that take the same fixed resource (a fixed port); LAUNCHER runs each test program through a
# program of its own (testing/own_network/run-in-own-network, say).
function(vandu_tests)
  cmake_parse_arguments(T "" "UNDER;RESOURCE_LOCK;LAUNCHER" "DEPS" ${ARGN})
  if(NOT VANDU_TEST_AREA)
    get_filename_component(VANDU_TEST_AREA ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(VANDU_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(_area ${VANDU_TEST_AREA})
  if(T_UNDER)
    set(_under ${T_UNDER})
  elseif(TARGET ${VANDU_LIB}-${_area})
    set(_under ${VANDU_LIB}-${_area})
  else()
    set(_under ${VANDU_LIB})
  endif()
  set(_lock)
  if(T_RESOURCE_LOCK)
    set(_lock RESOURCE_LOCK ${T_RESOURCE_LOCK})
  endif()
  file(GLOB _support CONFIGURE_DEPENDS ${VANDU_TEST_DIR}/support/*.cpp)
  foreach(_kind unit integration slow gui)
    if(_kind STREQUAL "unit")
      set(_pattern "*_test.cpp")
    elseif(_kind STREQUAL "integration")
      set(_pattern "*_itest.cpp")
    elseif(_kind STREQUAL "slow")
      set(_pattern "*_slowtest.cpp")
    else()
      set(_pattern "*_guitest.cpp")
    endif()
    file(GLOB _srcs CONFIGURE_DEPENDS ${VANDU_TEST_DIR}/${_pattern})
    if(_srcs)
      set(_exe ${VANDU_LIB}-${_area}-${_kind}-tests)
      add_executable(${_exe} ${_srcs} ${_support})
      target_link_libraries(${_exe} PRIVATE ${_under} ${T_DEPS} GTest::gmock vandu-test-main Threads::Threads)
      target_include_directories(${_exe} PRIVATE ${VANDU_TEST_DIR})
      target_compile_definitions(${_exe} PRIVATE
        VANDU_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        VANDU_SHARED_DIR="${VANDU_SHARED_DIR}"
        VANDU_BINARY_DIR="${PROJECT_BINARY_DIR}")
      vandu_warnings(${_exe})
      vandu_unity(${_exe})
      vandu_test_optimization(${_exe})
      if(_kind STREQUAL "gui")
        # gtest_discover_tests puts the emulator before the test program, for the listing too.
        set_target_properties(${_exe} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/testing/gui/run-gui-test)
      elseif(T_LAUNCHER)
        set_target_properties(${_exe} PROPERTIES CROSSCOMPILING_EMULATOR ${T_LAUNCHER})
      endif()
      gtest_discover_tests(${_exe}
        TEST_PREFIX "${VANDU_LIB_SHORT}/${_area}/"
        PROPERTIES LABELS ${_kind} ${_lock}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60)
    endif()
  endforeach()
endfunction()

# vandu_program(<name> [DEPS libs...]): an executable from every .cpp under the current folder.
function(vandu_program name)
  cmake_parse_arguments(P "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${_srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${P_DEPS})
  vandu_warnings(${name})
  vandu_unity(${name})
endfunction()
