# Installation and the Debian package.
#
#   cmake --install <build> [--prefix <dir>]      (DESTDIR is honoured)
#   cpack --config <build>/CPackConfig.cmake      (builds the .deb)
#
# Installs the program (and the model preview when it is built), the check
# program, the manual pages diruderero(1) and diruderero-check(1), the user
# guide (and the guides of the preview and of the editor files), the editor
# files and the example models.

include(GNUInstallDirs)

install(TARGETS diruderero RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET diruderero-preview)
  install(TARGETS diruderero-preview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The check program, its manual page and guide, and the editor files: Vim's
# (under the system-wide vimfiles folder) and the VS Code extension folder.
install(TARGETS diruderero-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/diruderero-check.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/docs/editors.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/editors/vim/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vim/vimfiles)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/editors/vscode/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/diruderero/vscode)

install(FILES ${PROJECT_SOURCE_DIR}/docs/diruderero.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/docs/user-guide.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME diruderero-user-guide.md)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The guide of the model preview, with its pictures, beside the user guide.
if(TARGET diruderero-preview AND EXISTS ${PROJECT_SOURCE_DIR}/docs/preview.md)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/preview.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/images)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "diruderero")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "DIRUDERERO developers")
set(CPACK_PACKAGE_CONTACT "DIRUDERERO developers <diruderero@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "input preprocessor of a 3-D groundwater flow and solute-transport simulator")
set(CPACK_PACKAGE_DESCRIPTION
    "DIRUDERERO reads a keyword data file (prefix.trans.dat) of one or more\n\
simulation periods, builds a finite-difference model on a rectilinear grid\n\
(media, initial heads and chemistry, boundary conditions, wells and rivers),\n\
checks it, echoes the input with every error and warning to prefix.log and\n\
writes the simulator's fixed-form data file Kalvo.tmp.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "DIRUDERERO developers <diruderero@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The runtime libraries (the polygon clipper, the C and C++ libraries) are
# found by dpkg-shlibdeps; without it, the polygon clipper's runtime package
# is named by hand.
find_program(DIRUDERERO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DIRUDERERO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libpolyclipping22")
endif()
# The packaged programs carry no debugging information.
set(CPACK_STRIP_FILES ON)
include(CPack)

# `cmake --install` into a scratch prefix, and the installed program run.
if(DIRUDERERO_TESTS)
  add_test(NAME install.layout
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/check_install.sh ${CMAKE_COMMAND}
            ${PROJECT_BINARY_DIR} ${PROJECT_VERSION})
endif()
