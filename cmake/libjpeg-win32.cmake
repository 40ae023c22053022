# Static libjpeg for the Windows build, compiled from Debian's libjpeg-turbo
# source package with the cross toolchain. Nothing of it lives in the tree:
# the source is fetched with apt-get into <build>/_deps and the result is
# installed into <build>/_deps/jpeg, where later configures find it again.
set(REDIV_JPEG_DEPS ${CMAKE_BINARY_DIR}/_deps)
set(REDIV_JPEG_PREFIX ${REDIV_JPEG_DEPS}/jpeg)
set(REDIV_JPEG_LIB ${REDIV_JPEG_PREFIX}/lib/libjpeg.a)

function(rediv_jpeg_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    string(JOIN " " cmd ${ARGN})
    message(FATAL_ERROR "libjpeg: '${cmd}' failed (${rc}):\n${out}")
  endif()
endfunction()

function(rediv_build_jpeg)
  set(download ${REDIV_JPEG_DEPS}/download)
  file(MAKE_DIRECTORY ${download})
  file(GLOB dsc ${download}/libjpeg-turbo_*.dsc)
  if(NOT dsc)
    message(STATUS "libjpeg: fetching Debian's libjpeg-turbo source package")
    execute_process(COMMAND apt-get source --download-only libjpeg-turbo
      WORKING_DIRECTORY ${download} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    file(GLOB dsc ${download}/libjpeg-turbo_*.dsc)
    if(NOT dsc)
      message(FATAL_ERROR "libjpeg: apt-get source libjpeg-turbo failed (${rc}); "
        "apt needs a deb-src line and dpkg-dev (scripts/setup.sh adds both):\n${out}")
    endif()
  endif()
  list(GET dsc 0 dsc)

  set(source ${REDIV_JPEG_DEPS}/libjpeg-turbo)
  if(NOT EXISTS ${source}/CMakeLists.txt)
    file(REMOVE_RECURSE ${source})
    message(STATUS "libjpeg: unpacking ${dsc}")
    rediv_jpeg_run(dpkg-source --no-check -x ${dsc} ${source})
  endif()

  set(build ${REDIV_JPEG_DEPS}/libjpeg-build)
  message(STATUS "libjpeg: cross-building into ${REDIV_JPEG_PREFIX}")
  rediv_jpeg_run(${CMAKE_COMMAND} -S ${source} -B ${build} -G ${CMAKE_GENERATOR}
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX=${REDIV_JPEG_PREFIX}
    -DCMAKE_INSTALL_LIBDIR=${REDIV_JPEG_PREFIX}/lib
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DWITH_JAVA=OFF)
  rediv_jpeg_run(${CMAKE_COMMAND} --build ${build} --target install)
endfunction()

if(NOT EXISTS ${REDIV_JPEG_LIB} OR NOT EXISTS ${REDIV_JPEG_PREFIX}/include/jpeglib.h)
  rediv_build_jpeg()
endif()
if(NOT EXISTS ${REDIV_JPEG_LIB})
  message(FATAL_ERROR "libjpeg: the build installed no ${REDIV_JPEG_LIB}")
endif()

set(JPEG_INCLUDE_DIR ${REDIV_JPEG_PREFIX}/include CACHE PATH "libjpeg headers (cross-built)" FORCE)
set(JPEG_LIBRARY ${REDIV_JPEG_LIB} CACHE FILEPATH "libjpeg static library (cross-built)" FORCE)
