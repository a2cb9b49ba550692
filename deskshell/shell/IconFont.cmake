# The built-in icon font ":/icon/iconfont.ttf": FontAwesome 4.7 of the Debian
# package fonts-font-awesome (SIL Open Font License; the licence is kept in
# resources/icon/). Without the package the resource is missing and the icons
# are drawn with the default font.
find_file(PELLORA_ICON_FONT_TTF fontawesome-webfont.ttf
  PATHS /usr/share/fonts/truetype/font-awesome /usr/share/fonts-font-awesome/fonts NO_DEFAULT_PATH)
if(PELLORA_ICON_FONT_TTF)
  set(icon_dir "${CMAKE_CURRENT_BINARY_DIR}/iconfont")
  configure_file("${PELLORA_ICON_FONT_TTF}" "${icon_dir}/iconfont.ttf" COPYONLY)
  file(WRITE "${icon_dir}/iconfont.qrc.in"
    "<RCC>\n  <qresource prefix=\"/icon\">\n    <file>iconfont.ttf</file>\n  </qresource>\n</RCC>\n")
  configure_file("${icon_dir}/iconfont.qrc.in" "${icon_dir}/iconfont.qrc" COPYONLY)
  set(icon_cpp "${CMAKE_CURRENT_BINARY_DIR}/qrc_iconfont.cpp")
  add_custom_command(OUTPUT "${icon_cpp}"
    COMMAND ${PELLORA_RCC_EXECUTABLE} --name iconfont -o "${icon_cpp}" "${icon_dir}/iconfont.qrc"
    DEPENDS "${icon_dir}/iconfont.qrc" "${icon_dir}/iconfont.ttf"
    COMMENT "Embedding the icon font" VERBATIM)
  list(APPEND PELLORA_DESKSHELL_RESOURCE_SOURCES "${icon_cpp}")
else()
  message(WARNING "fonts-font-awesome is not installed: icons are drawn with the default font")
endif()
