# The test that stands in for a suite that was not registered (suites.cmake):
#   cmake -DWHAT=<text> -DSKIP=ON|OFF -P left_out.cmake
if(SKIP)
  message(STATUS "left out: ${WHAT}")
else()
  message(FATAL_ERROR "${WHAT}")
endif()
