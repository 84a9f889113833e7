# Run by ctest with -DSOURCE_DIR=... -DWORK_DIR=...: a configure of the app alone
# (-DBUILD_TESTING=OFF) succeeds without looking up GoogleTest, Google Benchmark or zbar, and
# leaves no test or benchmark target.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -DBUILD_TESTING=OFF
                        --debug-find-pkg=GTest,benchmark
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
set(log "${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The configure with -DBUILD_TESTING=OFF failed:\n${log}")
endif()
# The first line only repeats the --debug-find-pkg request.
string(REGEX REPLACE "Running with debug output on[^\n]*\n" "" looked "${log}")
string(REGEX MATCHALL "[^\n]*([Gg][Tt]est|[Bb]enchmark|zbar)[^\n]*" lookups "${looked}")
if(lookups)
  string(REPLACE ";" "\n" lookups "${lookups}")
  message(FATAL_ERROR "The app-only configure looked for a test library:\n${lookups}")
endif()
file(READ ${WORK_DIR}/Makefile makefile)
foreach(target quimbaro app_tests qb_bench_scanning qb_qr_test_images)
  string(REGEX MATCH "\n${target}:" found "${makefile}")
  if(target STREQUAL "quimbaro" AND NOT found)
    message(FATAL_ERROR "The app-only configure has no quimbaro target")
  elseif(NOT target STREQUAL "quimbaro" AND found)
    message(FATAL_ERROR "The app-only configure still has the target ${target}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
