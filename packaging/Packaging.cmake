# Installation and the two Debian packages: "cofferly" (the desktop client with its desktop
# entry, icon, file type and AppStream data) and "cofferly-server" (the server as a hardened
# systemd service, with the administrator's guide). `make package` builds both with CPack.
include(GNUInstallDirs)
# Installing (and so packaging) takes the two programs as they are built; `make package` builds
# just them first, not the whole tree with its tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(cofferly_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(cofferly_app_id com.brindlecot.Cofferly)
# The application icon is the client's padlock, from the Tango theme the client's pictures come
# from (public domain; see src/gui/resources/ICONS.md).
set(cofferly_icon_source /usr/share/icons/Tango)

if(TARGET cofferly)
  install(TARGETS cofferly RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
endif()
install(FILES ${cofferly_packaging}/${cofferly_app_id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT client)
install(FILES ${cofferly_packaging}/cofferly-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME cofferly.xml COMPONENT client)
string(TIMESTAMP COFFERLY_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(${cofferly_packaging}/${cofferly_app_id}.metainfo.xml
               ${CMAKE_CURRENT_BINARY_DIR}/packaging/${cofferly_app_id}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/${cofferly_app_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT client)
foreach(size 16 22 24 32)
  install(FILES ${cofferly_icon_source}/${size}x${size}/emblems/emblem-readonly.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME cofferly.png COMPONENT client)
endforeach()
install(FILES ${cofferly_icon_source}/scalable/emblems/emblem-readonly.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME cofferly.svg
        COMPONENT client)
install(FILES ${cofferly_packaging}/copyright ${cofferly_packaging}/user-guide.html
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/cofferly COMPONENT client)

if(TARGET cofferly-server)
  install(TARGETS cofferly-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
endif()
install(FILES ${cofferly_packaging}/cofferly-server.service DESTINATION lib/systemd/system
        COMPONENT server)
install(FILES ${cofferly_packaging}/cofferly-server.default DESTINATION /etc/default
        RENAME cofferly-server COMPONENT server)
install(FILES ${cofferly_packaging}/ADMIN-GUIDE.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/cofferly-server
        RENAME admin-guide.md COMPONENT server)
install(FILES ${cofferly_packaging}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/cofferly-server
        COMPONENT server)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cofferly)
set(CPACK_PACKAGE_VENDOR Brindlecot)
set(CPACK_PACKAGE_CONTACT "Cofferly maintainers <cofferly@example.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL client server)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME cofferly)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_CLIENT_DESCRIPTION
    "Team password vault: desktop client\nThe Qt desktop client of Cofferly: Teams Edition. It keeps a company's logins,\ncards and licences in an encrypted vault on the company's cofferly-server.")
# Autofill drives Chromium; the desktop's opener shows links, files and the help pages.
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "chromium, xdg-utils")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME cofferly-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_SERVER_DESCRIPTION
    "Team password vault: server\nThe self-hosted HTTPS server of Cofferly: Teams Edition, holding the company's\nencrypted vault in one SQLite file, run by systemd as its own user.")
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS adduser)
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS sqlite3)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${cofferly_packaging}/postinst ${cofferly_packaging}/prerm ${cofferly_packaging}/postrm
    ${cofferly_packaging}/conffiles)

include(CPack)
