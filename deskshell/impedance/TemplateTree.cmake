# The impedance calculator's stack template tree in the program folder:
# resources/impedance/<language>/<layers>/<thickness>/<copper>/*.json are
# copied as they stand into "<program folder>/impedance/".
file(GLOB_RECURSE PELLORA_TEMPLATE_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/resources/impedance/*.json")
foreach(src ${PELLORA_TEMPLATE_SOURCES})
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/resources/impedance" "${src}")
  configure_file("${src}" "${PELLORA_PROGRAM_DIR}/impedance/${rel}" COPYONLY)
endforeach()
