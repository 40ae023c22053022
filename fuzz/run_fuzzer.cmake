# Runs the StrToInt fuzzer for a bounded time on a working copy of the
# committed corpus, so the committed corpus is never written to.
#
#   cmake -DFUZZER=<binary> -DCORPUS=<dir> -DWORK=<dir> -DSECONDS=<n>
#         [-DDICT=<file>] [-DFRESH=ON|OFF] -P run_fuzzer.cmake
#
# FRESH=ON starts from the committed corpus alone; OFF adds it to what an
# earlier run in WORK left. Crash inputs are written to WORK/artifacts/.
foreach(var FUZZER CORPUS WORK SECONDS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_fuzzer.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT EXISTS "${FUZZER}")
  message(FATAL_ERROR "run_fuzzer.cmake: no fuzzer at ${FUZZER} (build the fuzzers target)")
endif()

set(work_corpus "${WORK}/corpus")
if(FRESH)
  file(REMOVE_RECURSE "${work_corpus}")
endif()
file(MAKE_DIRECTORY "${work_corpus}" "${WORK}/artifacts")
file(COPY "${CORPUS}/" DESTINATION "${work_corpus}")

set(args -max_total_time=${SECONDS} -max_len=4096 -timeout=10 -print_final_stats=1
         -artifact_prefix=${WORK}/artifacts/)
if(DEFINED DICT AND EXISTS "${DICT}")
  list(APPEND args -dict=${DICT})
endif()

message(STATUS "fuzzing StrToInt for ${SECONDS} s on ${work_corpus}")
execute_process(COMMAND "${FUZZER}" ${args} "${work_corpus}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the fuzzer failed (${rc}); the input that failed is in ${WORK}/artifacts/")
endif()
