# The Debian package: `cmake --build build --target package` makes qingque_<version>_<arch>.deb.
# The program folder goes where Debian puts a program's private files, /usr/lib/qingque,
# with the command `qingque` in /usr/bin, a menu launcher, an icon, a manual page and the
# copyright and changelog in /usr/share/doc/qingque. The folder gets the committed assets
# and a fresh, empty task database, never the build folder's own data (the developer's
# tasks, settings and note). The program never writes there (its marker file says so), so
# removing the package leaves nothing behind.
if(WIN32)
  return()
endif()

set(CORVINA_PACKAGE_DIR /usr/lib/qingque)
set(CORVINA_PACKAGE_COMMAND /usr/bin/qingque)
set(_dest usr/lib/qingque) # relative to the package root "/"
set(_doc usr/share/doc/qingque)
set(_assets ${PROJECT_SOURCE_DIR}/assets)
set(_pkg ${CMAKE_BINARY_DIR}/package)
file(MAKE_DIRECTORY ${_pkg})

install(TARGETS CorvinaDesktop RUNTIME DESTINATION ${_dest})
install(DIRECTORY ${_assets}/Music ${_assets}/Skin ${_assets}/icons DESTINATION ${_dest})
install(DIRECTORY ${_assets}/AD/Ads DESTINATION ${_dest}/AD)
install(PROGRAMS ${_assets}/Config/down.sh DESTINATION ${_dest}/Config)
# Qt's own Chinese texts, copied into the program folder by the build
install(DIRECTORY ${CORVINA_PROGRAM_DIR}/translations DESTINATION ${_dest} OPTIONAL)
# Tells the program its data lives per user, even for a user (root) who could write the folder.
install(FILES ${_assets}/package/installed-from-package DESTINATION ${_dest} RENAME .installed-from-package)

set(_seed_db ${_pkg}/CorvinaData.mdb)
add_custom_command(OUTPUT ${_seed_db}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${_seed_db}
  COMMAND make_taskdb ${_assets}/schema/CorvinaData.sql ${_seed_db}
  DEPENDS make_taskdb ${_assets}/schema/CorvinaData.sql
  COMMENT "Making the package's empty task database"
  VERBATIM)

# The command: a link to the program file, which finds its folder through /proc/self/exe.
file(CREATE_LINK ../lib/qingque/CorvinaDesktop ${_pkg}/qingque SYMBOLIC)
install(FILES ${_pkg}/qingque DESTINATION usr/bin)

# Documentation: compressed as Debian wants it (no name or time stamp in the gzip header).
find_program(CORVINA_GZIP gzip)
set(_changelog ${_pkg}/changelog.gz)
set(_manpage ${_pkg}/qingque.1.gz)
add_custom_command(OUTPUT ${_changelog} ${_manpage}
  COMMAND ${CORVINA_GZIP} -9nc ${_assets}/package/changelog > ${_changelog}
  COMMAND ${CORVINA_GZIP} -9nc ${_assets}/package/qingque.1 > ${_manpage}
  DEPENDS ${_assets}/package/changelog ${_assets}/package/qingque.1
  COMMENT "Compressing the package's changelog and manual page"
  VERBATIM)
add_custom_target(corvina_package_files ALL DEPENDS ${_seed_db} ${_changelog} ${_manpage})
install(FILES ${_seed_db} DESTINATION ${_dest}/LData)
install(FILES ${_assets}/package/copyright DESTINATION ${_doc})
install(FILES ${_changelog} DESTINATION ${_doc})
install(FILES ${_manpage} DESTINATION usr/share/man/man1)

configure_file(${_assets}/package/qingque.desktop.in ${_pkg}/qingque.desktop @ONLY)
install(FILES ${_pkg}/qingque.desktop DESTINATION usr/share/applications)
install(FILES ${_assets}/icons/corvina.png DESTINATION usr/share/icons/hicolor/256x256/apps RENAME qingque.png)
install(FILES ${_assets}/icons/corvina.svg DESTINATION usr/share/icons/hicolor/scalable/apps RENAME qingque.svg)

# Maintainer scripts: an upgrade from the /opt layout clears what is left there.
configure_file(${_assets}/package/postinst ${_pkg}/postinst COPYONLY)
file(CHMOD ${_pkg}/postinst PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qingque)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Corvina")
set(CPACK_PACKAGE_CONTACT "Corvina <support@corvinasoft.cn>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal organiser with alarms, agenda and countdowns")
set(CPACK_PACKAGE_DESCRIPTION "青雀日程助手: alarms, agenda entries, countdowns, program starts and\n shutdowns, once or recurring, by the solar or the lunar calendar, with a\n Chinese interface.")
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.corvinasoft.cn")
# The libraries the executable links come from dpkg-shlibdeps; these are loaded at run time
# (database driver, web engine helper, sound back end, a font for the Chinese texts) or
# started (xdg-open, which opens web and mail addresses).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6sql6-sqlite, libqt6webenginecore6-bin, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, fonts-noto-cjk | fonts-wqy-microhei, xdg-utils, sensible-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${_pkg}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
