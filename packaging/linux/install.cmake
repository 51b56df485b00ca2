# Installing Kestrove on Linux, and its packages (a .tar.gz and a .deb) from
# the same rules: `cmake --install build --prefix DIR` or `cpack` in the build.
#
#   games/kestrove, games/kestrove-headless
#   share/kestrove/kestrove.zip               the ROM set (found as ../share/kestrove from games/)
#   share/applications/org.kestrove.Kestrove.desktop
#   share/metainfo/org.kestrove.Kestrove.metainfo.xml
#   share/icons/hicolor/NxN/apps/kestrove.png
#   share/man/man6/kestrove.6.gz, kestrove-headless.6.gz
#   share/doc/kestrove/                       copyright, LICENSE, README.md, changelog.gz
include(GNUInstallDirs)

set(KESTROVE_ID org.kestrove.Kestrove)
set(KESTROVE_RELEASE_DATE 2026-12-30)
set(KESTROVE_CHANGELOG_DATE "Wed, 30 Dec 2026 09:00:00 +0000")
set(pkg ${CMAKE_CURRENT_LIST_DIR})
set(staged ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${staged})

# Directories 0755 and files 0644 whatever the umask of whoever installs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Debian keeps games in games/ (on the default PATH: /usr/games, /usr/local/games).
set(KESTROVE_INSTALL_BINDIR games CACHE STRING "Where the programs are installed, under the prefix")
install(TARGETS kestrove kestrove-headless RUNTIME DESTINATION ${KESTROVE_INSTALL_BINDIR})
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/kestrove.zip DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrove)

# The desktop entry names the program by its installed path, so an install
# whose games/ is not on PATH (--prefix ~/.local) still starts from the menu;
# the path is the install's own prefix, known only when installing.
install(CODE "
  set(KESTROVE_EXEC \"\${CMAKE_INSTALL_PREFIX}/${KESTROVE_INSTALL_BINDIR}/kestrove\")
  configure_file(\"${pkg}/${KESTROVE_ID}.desktop.in\" \"${staged}/${KESTROVE_ID}.desktop\" @ONLY)
")
install(FILES ${staged}/${KESTROVE_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${pkg}/${KESTROVE_ID}.metainfo.xml.in ${staged}/${KESTROVE_ID}.metainfo.xml @ONLY)
install(FILES ${staged}/${KESTROVE_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon in the hicolor theme's sizes, drawn by the icons target (packaging/icon).
set(KESTROVE_ICON_SIZES 16 24 32 48 64 128 256)
add_dependencies(kestrove icons)
foreach(size ${KESTROVE_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/kestrove-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kestrove.png)
endforeach()

# Manual pages and the Debian changelog, compressed the way Debian wants them
# (gzip -9 -n: no name or time stamp inside, so the bytes do not change).
find_program(GZIP gzip REQUIRED)
configure_file(${pkg}/changelog.in ${staged}/changelog @ONLY)
set(gz_outputs)
foreach(page kestrove.6 kestrove-headless.6 changelog)
  if(page STREQUAL "changelog")
    set(src ${staged}/changelog)
  else()
    set(src ${pkg}/${page})
  endif()
  add_custom_command(OUTPUT ${staged}/${page}.gz
    COMMAND ${GZIP} -9 -n -c ${src} > ${staged}/${page}.gz
    DEPENDS ${src} VERBATIM)
  list(APPEND gz_outputs ${staged}/${page}.gz)
endforeach()
add_custom_target(packaging_docs ALL DEPENDS ${gz_outputs})
install(FILES ${staged}/kestrove.6.gz ${staged}/kestrove-headless.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(docdir ${CMAKE_INSTALL_DATADIR}/doc/kestrove)
install(FILES ${pkg}/copyright ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${docdir})
install(FILES ${staged}/changelog.gz DESTINATION ${docdir})

# Packages.
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_PACKAGE_NAME kestrove)
set(CPACK_PACKAGE_VENDOR "The Kestrove developers")
set(CPACK_PACKAGE_CONTACT "The Kestrove developers <kestrove@users.noreply.github.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game of tunnels, gems and falling boulders")
# Lines of at most 80 characters, as a Debian description wants them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Kestrove is a hidden grove of crystal trees deep under a hill. Wren, a"
  "lantern-bearing tunneller, digs through the soft earth to gather its gems"
  "while the creatures of the deep chase her through the tunnels she leaves"
  "behind. The game runs on a model of a single-board arcade machine, with"
  "widescreen layouts and statistics, gamepads, movable keys and a DIP switch"
  "editor.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\\\.git/")
set(CPACK_PACKAGE_FILE_NAME kestrove-${PROJECT_VERSION}-Linux-${CMAKE_SYSTEM_PROCESSOR})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/kestrove/kestrove")
# The .deb installs under /usr; the archive is relocatable and unpacks to one folder.
set(CPACK_PROJECT_CONFIG_FILE ${pkg}/cpack-options.cmake)
include(CPack)
