# The BOM window's built-in workbooks ":/bom/bomtemplate.xlsx" (the standard
# column titles) and ":/bom/bomcase.xlsx" (a small made-up BOM on which every
# check finds something), written at build time from the tab-separated texts
# in workbooks/ and embedded into DeskShell. Appends to
# PELLORA_DESKSHELL_RESOURCE_SOURCES.
set(PELLORA_BOM_WORKBOOK_DIR "${CMAKE_CURRENT_SOURCE_DIR}/bom/workbooks")
set(PELLORA_BOM_WORKBOOK_OUT "${CMAKE_CURRENT_BINARY_DIR}/bomworkbooks")
add_executable(make_bom_workbook "${PELLORA_BOM_WORKBOOK_DIR}/make_bom_workbook.cpp")
target_link_libraries(make_bom_workbook PRIVATE PlatformSpreadsheet)
# A build tool: it stays out of the program folder.
set_target_properties(make_bom_workbook PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")

set(bom_workbooks)
foreach(name bomtemplate bomcase)
  set(out "${PELLORA_BOM_WORKBOOK_OUT}/${name}.xlsx")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${PELLORA_BOM_WORKBOOK_OUT}"
    COMMAND make_bom_workbook "${PELLORA_BOM_WORKBOOK_DIR}/${name}.tsv" "${out}" "Sheet1"
    DEPENDS make_bom_workbook "${PELLORA_BOM_WORKBOOK_DIR}/${name}.tsv"
    COMMENT "Writing the built-in workbook ${name}.xlsx" VERBATIM)
  list(APPEND bom_workbooks "${out}")
endforeach()

set(bom_qrc "${PELLORA_BOM_WORKBOOK_OUT}/bomworkbooks.qrc")
file(WRITE "${bom_qrc}.in" "<RCC>\n  <qresource prefix=\"/bom\">\n    <file>bomtemplate.xlsx</file>\n    <file>bomcase.xlsx</file>\n  </qresource>\n</RCC>\n")
configure_file("${bom_qrc}.in" "${bom_qrc}" COPYONLY)
set(bom_qrc_cpp "${CMAKE_CURRENT_BINARY_DIR}/qrc_bomworkbooks.cpp")
add_custom_command(OUTPUT "${bom_qrc_cpp}"
  COMMAND ${PELLORA_RCC_EXECUTABLE} --name bomworkbooks -o "${bom_qrc_cpp}" "${bom_qrc}"
  DEPENDS "${bom_qrc}" ${bom_workbooks}
  COMMENT "Embedding the built-in BOM workbooks" VERBATIM)
set_source_files_properties("${bom_qrc_cpp}" PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON)
list(APPEND PELLORA_DESKSHELL_RESOURCE_SOURCES "${bom_qrc_cpp}")
