# qor_library(<name> SOURCES ... DEPENDS ... PRIVATE_DEPENDS ...)
# One static library per subsystem folder; the include roots are Src/ and game/.
function(qor_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/Src ${PROJECT_SOURCE_DIR}/game)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY QOR_LIBRARIES ${name})
endfunction()

# qor_all: every library, linked as one group. The engine's subsystems call each other both
# ways (the scene owns the GUI, script host, sky and string table), so the static libraries
# are rescanned together rather than ordered.
function(qor_link_all)
  get_property(libs GLOBAL PROPERTY QOR_LIBRARIES)
  list(JOIN libs "," grouped)
  add_library(qor_all INTERFACE)
  target_link_libraries(qor_all INTERFACE "$<LINK_GROUP:RESCAN,${grouped}>")
endfunction()
