# Install rules and the Debian package.
#
#   cmake --install build --prefix /tmp/vesk-root    a staged tree
#   cd build && cpack -G DEB                         build/vesk_<version>_<arch>.deb
#   scripts/package.sh                               the same from build-release/
#
# Desktop entry, MIME type and icons go to the freedesktop directories; the
# triggers of desktop-file-utils, shared-mime-info and hicolor-icon-theme
# refresh their caches on install and removal, so the package needs no
# maintainer scripts.

include(GNUInstallDirs)

set(VESK_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

install(TARGETS vesk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET vesk-helpdump)
  install(TARGETS vesk-helpdump RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${VESK_PACKAGING_DIR}/vesk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VESK_PACKAGING_DIR}/vesk.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

# The logo in every size drawn, as the program's icon and as the icon of its
# project files.
file(GLOB VESK_ICON_FILES CONFIGURE_DEPENDS
     ${VESK_PACKAGING_DIR}/icons/hicolor/*/apps/vesk.png)
foreach(icon IN LISTS VESK_ICON_FILES)
  get_filename_component(apps_dir ${icon} DIRECTORY)
  get_filename_component(size_dir ${apps_dir} DIRECTORY)
  get_filename_component(size ${size_dir} NAME)
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/mimetypes
          RENAME application-x-vesk-project.png)
endforeach()
if(NOT VESK_ICON_FILES)
  message(WARNING "No icons under ${VESK_PACKAGING_DIR}/icons/hicolor: the package will have none")
endif()

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vesk OPTIONAL)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vesk)
set(CPACK_PACKAGE_VENDOR "Vesk developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small IDE for Java programs")
set(CPACK_PACKAGE_DESCRIPTION
    "Vesk keeps the Java sources and HTML pages of a program in a project,
edits the sources in a multiple-document window, compiles them with the
JDK's javac, lists the compiler's messages and jumps to the line of an
error, and runs the program or its applet.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vesk developers <noreply@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (dpkg-dev) turns the linked Qt and QScintilla libraries into
# package dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The editor's and the output pane's "courier" is drawn in Liberation Mono, which has
# Courier's metrics, on every machine (src/framework/CFont.cpp).
# Run Tests runs a project's tests on Debian's JUnit Platform (src/testing/).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, junit5")
# Compiling and running need a JDK and a terminal, but neither is needed to
# start the program or edit files. Go to Definition opens the JDK's own sources when
# they are installed (its javadoc page otherwise).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "openjdk-17-jdk-headless | default-jdk-headless, xterm | x-terminal-emulator, openjdk-17-source")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "openjdk-17-doc")

include(CPack)
