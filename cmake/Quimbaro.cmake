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

# qb_library(NAME DEPS ...): a static library of the .cpp files of the current folder.
function(qb_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  qb_warnings(${name})
endfunction()

# qb_test(NAME DEPS ... [LABELS ...]): one GoogleTest binary of the *_test.cpp files of the current folder.
function(qb_test name)
  cmake_parse_arguments(A "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_DEPS} qb_test_support GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    QB_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QB_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets"
    QB_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata")
  qb_warnings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES
      LABELS "${A_LABELS}"
      ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;QB_ASSETS_DIR=${PROJECT_SOURCE_DIR}/assets")
endfunction()

# qb_bench(NAME DEPS ...): one Google Benchmark program from the listed sources.
function(qb_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE
    QB_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QB_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets"
    QB_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata")
  qb_warnings(${name})
endfunction()
