# The platform-neutral program: widget layer, shell and cycles. Every backend
# and the tests link this same library.
file(GLOB REDIV_UI_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/ui/*.cpp)
file(GLOB REDIV_SHELL_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/shell/*.cpp)
file(GLOB REDIV_CYCLES_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cycles/*.cpp)
list(FILTER REDIV_SHELL_SOURCES EXCLUDE REGEX ".*/main\\.cpp$")

# The rows of the activities' table (shell/activities.h), from the text the
# desktop harnesses read too.
set(REDIV_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(REDIV_ACTIVITY_ROWS ${REDIV_GENERATED_DIR}/shell/activities_rows.inc)
add_custom_command(
  OUTPUT ${REDIV_ACTIVITY_ROWS}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/shell/activities.txt -DOUTPUT=${REDIV_ACTIVITY_ROWS}
          -P ${PROJECT_SOURCE_DIR}/cmake/activities_table.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/shell/activities.txt ${PROJECT_SOURCE_DIR}/cmake/activities_table.cmake
  COMMENT "Writing the activities' table"
  VERBATIM)

add_library(rediv_core STATIC ${REDIV_UI_SOURCES} ${REDIV_SHELL_SOURCES} ${REDIV_CYCLES_SOURCES} ${REDIV_ACTIVITY_ROWS})
target_include_directories(rediv_core PUBLIC ${PROJECT_SOURCE_DIR} ${REDIV_GENERATED_DIR})
target_compile_definitions(rediv_core PRIVATE
  REDIV_DEFAULT_GAME_SITE="${REDIV_DEFAULT_GAME_SITE}"
  REDIV_FORUM_ADDRESS="${REDIV_FORUM_ADDRESS}"
  REDIV_VERSION="${PROJECT_VERSION}")
rediv_warnings(rediv_core)

# The program's entry point, linked with one backend library.
function(rediv_add_program name backend)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/shell/main.cpp ${ARGN})
  target_link_libraries(${name} PRIVATE rediv_core ${backend})
  rediv_warnings(${name})
endfunction()
