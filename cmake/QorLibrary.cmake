# qor_library(<name> SOURCES ... FAMILIES ... HOOKS ... DEPENDS ... PRIVATE_DEPENDS ...)
# One static library per subsystem folder. DEPENDS: the libraries whose headers it includes.
# The include root is Src/; the game's libraries (the folders of game/) add game/.
# FAMILIES and HOOKS are objects that every program linking the library links whole, since
# nothing the linker has seen before them refers to them: the engine function families each add
# themselves to the script table, and the game's start hook is called by the engine's start,
# whose library comes after the game's on the link line.
function(qor_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;FAMILIES;HOOKS;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  set(roots ${PROJECT_SOURCE_DIR}/Src)
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "^${PROJECT_SOURCE_DIR}/game/")
    list(APPEND roots ${PROJECT_SOURCE_DIR}/game)
  endif()
  target_include_directories(${name} PUBLIC ${roots})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
  set(whole ${ARG_FAMILIES} ${ARG_HOOKS})
  if(whole)
    add_library(${name}_whole OBJECT ${whole})
    target_include_directories(${name}_whole PRIVATE ${roots})
    target_link_libraries(${name}_whole PRIVATE ${ARG_DEPENDS} ${ARG_PRIVATE_DEPENDS})
    target_link_libraries(${name} INTERFACE $<TARGET_OBJECTS:${name}_whole>)
  endif()
endfunction()
