# The Debian package: `cmake --build build --target package` makes qingque_<version>_amd64.deb.
# It installs the program folder under /opt/qingque, a menu launcher and an icon. The folder
# gets the committed assets and a fresh, empty task database, never the build folder's own
# data (the developer's tasks, settings and note).
if(WIN32)
  return()
endif()

set(CORVINA_PACKAGE_DIR /opt/qingque)
set(_dest opt/qingque) # relative to the package root "/"
set(_assets ${PROJECT_SOURCE_DIR}/assets)

install(TARGETS CorvinaDesktop RUNTIME DESTINATION ${_dest})
install(DIRECTORY ${_assets}/Music ${_assets}/Skin ${_assets}/icons DESTINATION ${_dest})
install(DIRECTORY ${_assets}/AD/Ads DESTINATION ${_dest}/AD)
install(FILES ${_assets}/Config/down.sh DESTINATION ${_dest}/Config)
# Tells the program its data lives per user, even for a user who could write the folder.
install(FILES ${_assets}/package/installed-from-package DESTINATION ${_dest} RENAME .installed-from-package)

set(_seed_db ${CMAKE_BINARY_DIR}/package/CorvinaData.mdb)
add_custom_command(OUTPUT ${_seed_db}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${_seed_db}
  COMMAND make_taskdb ${_assets}/schema/CorvinaData.sql ${_seed_db}
  DEPENDS make_taskdb ${_assets}/schema/CorvinaData.sql
  COMMENT "Making the package's empty task database"
  VERBATIM)
add_custom_target(corvina_package_database ALL DEPENDS ${_seed_db})
install(FILES ${_seed_db} DESTINATION ${_dest}/LData)

configure_file(${_assets}/package/qingque.desktop.in ${CMAKE_BINARY_DIR}/package/qingque.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/qingque.desktop DESTINATION usr/share/applications)
install(FILES ${_assets}/icons/corvina.png DESTINATION usr/share/icons/hicolor/256x256/apps RENAME qingque.png)
install(FILES ${_assets}/icons/corvina.svg DESTINATION usr/share/icons/hicolor/scalable/apps RENAME qingque.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qingque)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Corvina")
set(CPACK_PACKAGE_CONTACT "Corvina <support@corvinasoft.cn>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "青雀日程助手: personal organiser with alarms, agenda and countdowns")
set(CPACK_PACKAGE_DESCRIPTION "Alarms, agenda entries, countdowns, program starts and shutdowns, once or\n recurring, by the solar or the lunar calendar, with a Chinese interface.")
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.corvinasoft.cn")
# The libraries the executable links come from dpkg-shlibdeps; these are loaded at run time
# (database driver, web engine helper, sound back end, a font for the Chinese texts).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6sql6-sqlite, libqt6webenginecore6-bin, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, fonts-noto-cjk | fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
