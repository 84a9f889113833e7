# Run by ctest with -DBUILD_DIR=...: every test carries a label, and a binary with several labels is
# selected by each of them (CurlHttpTest is in the binary labelled tsan, platform and video).
function(list_tests out)
  execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${BUILD_DIR} -N ${ARGN}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ctest -N ${ARGN} failed:\n${listing}")
  endif()
  set(${out} "${listing}" PARENT_SCOPE)
endfunction()

list_tests(unlabelled -LE . -E "_NOT_BUILT$")
if(NOT unlabelled MATCHES "Total Tests: 0")
  message(FATAL_ERROR "Tests without a label:\n${unlabelled}")
endif()
foreach(label tsan platform video)
  list_tests(selected -L "^${label}$")
  if(NOT selected MATCHES "CurlHttpTest\\.")
    message(FATAL_ERROR "ctest -L ${label} misses the HTTP tests:\n${selected}")
  endif()
endforeach()
