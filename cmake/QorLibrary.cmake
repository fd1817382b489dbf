# qor_library(<name> SOURCES ... FAMILIES ... DEPENDS ... PRIVATE_DEPENDS ...)
# One static library per subsystem folder; the include roots are Src/ and game/.
# FAMILIES: the library's engine function families. Each adds itself to the script table and
# nothing refers to it, so a static library would leave it out of the link: the families are
# objects that every program linking the library links whole.
function(qor_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;FAMILIES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/Src ${PROJECT_SOURCE_DIR}/game)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
  if(ARG_FAMILIES)
    add_library(${name}_families OBJECT ${ARG_FAMILIES})
    target_include_directories(${name}_families PRIVATE ${PROJECT_SOURCE_DIR}/Src ${PROJECT_SOURCE_DIR}/game)
    target_link_libraries(${name}_families PRIVATE ${ARG_DEPENDS} ${ARG_PRIVATE_DEPENDS})
    target_link_libraries(${name} INTERFACE $<TARGET_OBJECTS:${name}_families>)
  endif()
  set_property(GLOBAL APPEND PROPERTY QOR_LIBRARIES ${name})
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "^${PROJECT_SOURCE_DIR}/Src/")
    set_property(GLOBAL APPEND PROPERTY QOR_ENGINE_LIBRARIES ${name})
  endif()
endfunction()

# qor_all: every library, linked as one group; qor_engine: the libraries of Src/ alone, for a
# program that brings its own game. The engine's subsystems call each other both ways (the scene
# owns the GUI, script host, sky and string table), so the static libraries are rescanned
# together rather than ordered.
function(qor_link_group name property)
  get_property(libs GLOBAL PROPERTY ${property})
  list(JOIN libs "," grouped)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE "$<LINK_GROUP:RESCAN,${grouped}>")
endfunction()

function(qor_link_all)
  qor_link_group(qor_all QOR_LIBRARIES)
  qor_link_group(qor_engine QOR_ENGINE_LIBRARIES)
endfunction()
