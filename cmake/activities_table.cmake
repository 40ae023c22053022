# Writes the rows of kActivities (shell/activities.h) from shell/activities.txt.
# Run as
#   cmake -DINPUT=activities.txt -DOUTPUT=activities_rows.inc -P activities_table.cmake
# The row format is the one tools/harness/activities.py reads.
cmake_minimum_required(VERSION 3.25)

if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "activities_table.cmake: INPUT and OUTPUT are required")
endif()

set(identifier "[A-Za-z_][A-Za-z0-9_]*")
set(seconds "[1-9][0-9]*")
set(row "^([^ \t\"\\\\#]+)[ \t]+(${identifier})[ \t]+(${identifier})[ \t]+(${identifier})[ \t]+(${seconds})[ \t]+(${seconds})[ \t]+\"([^\"\\\\]*)\"[ \t]*$")

file(STRINGS "${INPUT}" lines ENCODING UTF-8)
set(rows "")
set(taken "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT line MATCHES "${row}")
    message(FATAL_ERROR "${INPUT}: not a row of seven fields: ${line}")
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(box "${CMAKE_MATCH_2}")
  set(timer "${CMAKE_MATCH_3}")
  set(handler "${CMAKE_MATCH_4}")
  set(first "${CMAKE_MATCH_5}")
  set(period "${CMAKE_MATCH_6}")
  set(does "${CMAKE_MATCH_7}")
  # A name keys the log's repeats, and a timer runs one handler: each once.
  foreach(key "name ${name}" "timer ${timer}" "handler ${handler}")
    if(key IN_LIST taken)
      message(FATAL_ERROR "${INPUT}: the ${key} is in two rows")
    endif()
    list(APPEND taken "${key}")
  endforeach()
  string(APPEND rows "    // ${does}\n    {\"${name}\", &TForm1::${box}, &TForm1::${timer}, &TForm1::${handler}, ${first}000u, ${period}000u},\n")
endforeach()
if(rows STREQUAL "")
  message(FATAL_ERROR "${INPUT}: no activities")
endif()

file(WRITE "${OUTPUT}" "// Written from shell/activities.txt by cmake/activities_table.cmake; do not edit.\n${rows}")
