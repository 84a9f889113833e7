# Small helpers so that each folder's CMakeLists.txt stays a few lines long.

function(qb_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(QB_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Adds every direct subfolder that has a CMakeLists.txt, in name order.
function(qb_add_subdirectories dir)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# qb_library(NAME [REGISTER FUNCTION] DEPS ...): a static library of the .cpp files of the current
# folder (an interface library when the folder has headers only): the runtime, the toolkit, every
# subsystem and every platform service's interface. REGISTER names the folder's `void FUNCTION()`
# that registers its component types; the app and the whole-app tests call every such function (see
# qb_link_everything below). These libraries may not link a backend (see qb_check_layers).
function(qb_library name)
  cmake_parse_arguments(A "" "REGISTER" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
    qb_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QB_LIBRARIES ${name})
  set_property(GLOBAL APPEND PROPERTY QB_LAYERED ${name})
  if(A_REGISTER)
    set_property(GLOBAL APPEND PROPERTY QB_REGISTER_FUNCTIONS ${A_REGISTER})
  endif()
endfunction()

# qb_backend(NAME DEPS ... [MODULE FILE [SOURCES ...] [LIBRARIES ...]]): the real implementation
# of a platform service (a library of the .cpp files of the current folder). Only src/app hands
# backends to the rest, so only the app, tests and benchmarks link them.
#
# With MODULE, the app does not link it: it opens FILE.so, a shared module built from the same
# sources (plus SOURCES, stateless code of its interface library) and LIBRARIES (the third-party
# ones), when the backend is first needed (src/app/backend_module.h), so a heavy library stays out
# of start-up. The module is built without the runtime's libraries: the code of them it calls
# (MainQueue, Log) is the program's own, which exports it. Tests and benchmarks link the library.
function(qb_backend name)
  cmake_parse_arguments(A "" "MODULE" "DEPS;SOURCES;LIBRARIES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  qb_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY QB_BACKENDS ${name})
  if(NOT A_MODULE)
    set_property(GLOBAL APPEND PROPERTY QB_LIBRARIES ${name})
    return()
  endif()
  set(module ${name}_module)
  add_library(${module} MODULE ${srcs} ${A_SOURCES})
  target_include_directories(${module} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${module} PRIVATE ${A_LIBRARIES})
  set_target_properties(${module} PROPERTIES PREFIX "" OUTPUT_NAME ${A_MODULE}
                        LIBRARY_OUTPUT_DIRECTORY ${QB_MODULE_BUILD_DIR})
  qb_warnings(${module})
  install(TARGETS ${module} LIBRARY DESTINATION ${QB_MODULE_INSTALL_DIR})
  set_property(GLOBAL APPEND PROPERTY QB_MODULES ${module})
endfunction()

# Builds every backend module (qb_backend MODULE) with `target`, which opens them at run time.
# Called deferred, once all folders are known.
function(qb_needs_modules target)
  get_property(modules GLOBAL PROPERTY QB_MODULES)
  if(modules)
    add_dependencies(${target} ${modules})
  endif()
endfunction()

# Every target `target` links, directly or through others, as "dependency=via -> chain" pairs.
function(_qb_link_closure target out)
  set(seen)
  set(chains)
  set(queue ${target})
  set(chain_${target} ${target})
  while(queue)
    list(POP_FRONT queue current)
    set(deps)
    get_target_property(type ${current} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND deps ${direct})
      endif()
    endif()
    get_target_property(iface ${current} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND deps ${iface})
    endif()
    foreach(dep ${deps})
      if(TARGET ${dep} AND NOT dep IN_LIST seen)
        list(APPEND seen ${dep})
        list(APPEND queue ${dep})
        set(chain_${dep} "${chain_${current}} -> ${dep}")
        list(APPEND chains "${dep}=${chain_${dep}}")
      endif()
    endforeach()
  endwhile()
  set(${out} "${chains}" PARENT_SCOPE)
endfunction()

# Fails the configure when a library of qb_library links a backend, naming both targets: the
# subsystems reach devices only through the interfaces the app provides.
function(qb_check_layers)
  get_property(layered GLOBAL PROPERTY QB_LAYERED)
  get_property(backends GLOBAL PROPERTY QB_BACKENDS)
  foreach(target ${layered})
    _qb_link_closure(${target} chains)
    foreach(entry ${chains})
      string(FIND "${entry}" "=" eq)
      string(SUBSTRING "${entry}" 0 ${eq} dep)
      if(dep IN_LIST backends)
        math(EXPR from "${eq} + 1")
        string(SUBSTRING "${entry}" ${from} -1 chain)
        message(FATAL_ERROR "Layering: ${target} links the backend ${dep} (${chain}). Only src/app links "
                            "backends; ${target} may link the interface library of that service instead.")
      endif()
    endforeach()
  endforeach()
endfunction()

# Makes OUT (a .cpp) define `void RegisterAllComponents()` calling every folder's registration
# function, and links every qb_library into TARGET. Called deferred, once all folders are known.
function(qb_link_everything target out)
  get_property(libs GLOBAL PROPERTY QB_LIBRARIES)
  get_property(funcs GLOBAL PROPERTY QB_REGISTER_FUNCTIONS)
  set(body "// Generated by CMake: registers every folder's component types.\n")
  foreach(f ${funcs})
    string(APPEND body "void ${f}();\n")
  endforeach()
  string(APPEND body "void RegisterAllComponents() {\n")
  foreach(f ${funcs})
    string(APPEND body "  ${f}();\n")
  endforeach()
  string(APPEND body "}\n")
  file(CONFIGURE OUTPUT ${out} CONTENT "${body}")
  target_sources(${target} PRIVATE ${out})
  target_link_libraries(${target} PRIVATE ${libs})
endfunction()

# qb_test(NAME DEPS ... LABELS ...): one GoogleTest binary of the *_test.cpp files of the current
# folder. Every binary names its labels (its subsystem, and tsan for threaded tests), so that
# `ctest -L LABEL` selects whole binaries.
function(qb_test name)
  cmake_parse_arguments(A "" "" "DEPS;LABELS" ${ARGN})
  if(NOT A_LABELS)
    message(FATAL_ERROR "qb_test(${name}): give the binary its LABELS (its subsystem at least)")
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_DEPS} qb_test_support GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    QB_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QB_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets"
    QB_LOCALE_DIR="${PROJECT_BINARY_DIR}/share/locale"
    QB_TESTDATA_DIR="${QB_TESTDATA_DIR}")
  qb_warnings(${name})
  # Tests read the real catalogues.
  add_dependencies(${name} qb_catalogues)
  # The test main sets the headless SDL drivers. gtest_discover_tests flattens a list given as
  # PROPERTIES LABELS into separate arguments, keeping only the first label; so the labels are set
  # by a file ctest reads after the discovered tests, on the names discovery put in TEST_LIST.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 TEST_LIST ${name}_TESTS)
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake CONTENT
    "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${A_LABELS}\")\nendif()\n" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  # Binaries labelled tsan are what the ThreadSanitizer run builds (target qb_tsan_tests) and runs.
  if("tsan" IN_LIST A_LABELS)
    if(NOT TARGET qb_tsan_tests)
      add_custom_target(qb_tsan_tests)
    endif()
    add_dependencies(qb_tsan_tests ${name})
  endif()
endfunction()

# qb_bench(NAME DEPS ...): one Google Benchmark program from the listed sources.
function(qb_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests
                             ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE
    QB_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QB_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets"
    QB_TESTDATA_DIR="${QB_TESTDATA_DIR}")
  qb_warnings(${name})
endfunction()

# qb_fuzz(NAME DEPS ...): the libFuzzer target fuzz_NAME from fuzz/NAME.cpp; every one is part of
# qb_fuzz_targets. Its seed corpus is fuzz/corpus/NAME/ (see scripts/fuzz).
function(qb_fuzz name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_executable(fuzz_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(fuzz_${name} PRIVATE ${A_DEPS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_compile_definitions(fuzz_${name} PRIVATE QB_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
  qb_warnings(fuzz_${name})
  if(NOT TARGET qb_fuzz_targets)
    add_custom_target(qb_fuzz_targets)
  endif()
  add_dependencies(qb_fuzz_targets fuzz_${name})
endfunction()
