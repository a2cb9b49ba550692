# The impedance calculator's material library in the program folder:
# resources/material/<language>/*.csv are kept as UTF-8 for editing and laid
# into "<program folder>/material/<language>/" in GB18030, the encoding the
# program reads them in.
find_program(PELLORA_ICONV iconv REQUIRED)
file(GLOB PELLORA_MATERIAL_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/resources/material/*/*.csv")
set(PELLORA_MATERIAL_FILES)
foreach(src ${PELLORA_MATERIAL_SOURCES})
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/resources/material" "${src}")
  set(dst "${PELLORA_PROGRAM_DIR}/material/${rel}")
  get_filename_component(dst_dir "${dst}" DIRECTORY)
  add_custom_command(OUTPUT "${dst}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dst_dir}"
    COMMAND ${PELLORA_ICONV} -f UTF-8 -t GB18030 -o "${dst}" "${src}"
    DEPENDS "${src}"
    COMMENT "Material library: ${rel} in GB18030" VERBATIM)
  list(APPEND PELLORA_MATERIAL_FILES "${dst}")
endforeach()
add_custom_target(PelloraMaterialLibrary ALL DEPENDS ${PELLORA_MATERIAL_FILES})
