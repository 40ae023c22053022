# Test suites that need more than the build does (an X server, Wine, clang).
# A suite is registered only when all it needs is there; otherwise one test
# stands in for it, so that no run passes having left a suite out unasked:
#   - it fails, naming what is missing (scripts/setup.sh installs it all);
#   - or, when the environment variable that opts out of the suite is 1 at
#     configure time, it is reported as skipped and says what was left out.
include_guard(GLOBAL)

# Finds each program and appends the names of those not found to the list
# variable out.
function(rediv_find_programs out)
  set(missing ${${out}})
  foreach(program IN LISTS ARGN)
    string(MAKE_C_IDENTIFIER "REDIV_TOOL_${program}" var)
    find_program(${var} ${program})
    if(NOT ${var})
      list(APPEND missing ${program})
    endif()
  endforeach()
  set(${out} ${missing} PARENT_SCOPE)
endfunction()

# Appends to the list variable out what PyGObject lacks for `python`: the
# GObject introspection typelibs named as Name=version (Atspi=2.0, ...).
function(rediv_find_typelibs out python)
  set(checks "import gi")
  foreach(typelib IN LISTS ARGN)
    string(REPLACE "=" "', '" call "${typelib}")
    string(APPEND checks "; gi.require_version('${call}')")
  endforeach()
  execute_process(COMMAND ${python} -c "${checks}" RESULT_VARIABLE no_gi OUTPUT_QUIET ERROR_QUIET)
  if(no_gi)
    list(JOIN ARGN ", " typelibs)
    set(${out} ${${out}} "PyGObject with the typelibs ${typelibs} for ${python}" PARENT_SCOPE)
  endif()
endfunction()

# Registers the stand-in of a suite that is left out for the reason why.
function(rediv_left_out suite why)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "LABELS")
  if(NOT arg_LABELS)
    set(arg_LABELS ${suite})
  endif()
  add_test(NAME ${suite}_left_out
           COMMAND ${CMAKE_COMMAND} "-DWHAT=the ${suite} tests, ${why}" -DSKIP=ON -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/left_out.cmake)
  set_tests_properties(${suite}_left_out PROPERTIES LABELS "${arg_LABELS}" SKIP_REGULAR_EXPRESSION "left out: ")
  message(STATUS "${suite}: left out, ${why}")
endfunction()

# rediv_suite(<suite> <opt-out variable> <result variable> [LABELS <label>...] [MISSING <what>...])
# Sets the result variable TRUE when the suite's tests are to be registered.
function(rediv_suite suite opt_out result)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "LABELS;MISSING")
  if(NOT arg_LABELS)
    set(arg_LABELS ${suite})
  endif()
  if("$ENV{${opt_out}}" STREQUAL "1")
    rediv_left_out(${suite} "as ${opt_out}=1 asks" LABELS ${arg_LABELS})
    set(${result} FALSE PARENT_SCOPE)
  elseif(arg_MISSING)
    list(JOIN arg_MISSING ", " missing)
    add_test(NAME ${suite}_missing
             COMMAND ${CMAKE_COMMAND}
                     "-DWHAT=the ${suite} tests need ${missing}: scripts/setup.sh installs what they use (${opt_out}=1 leaves them out)"
                     -DSKIP=OFF -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/left_out.cmake)
    set_tests_properties(${suite}_missing PROPERTIES LABELS "${arg_LABELS}")
    message(WARNING "${suite}: missing ${missing}; the test ${suite}_missing fails in place of the suite")
    set(${result} FALSE PARENT_SCOPE)
  else()
    set(${result} TRUE PARENT_SCOPE)
  endif()
endfunction()
