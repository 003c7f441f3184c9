# Installation and the Debian package.
#
#   cmake --install <build> [--prefix <dir>]      (DESTDIR is honoured)
#   cpack --config <build>/CPackConfig.cmake      (builds the .deb)
#
# Installs the program, the check program, the model diff and the model
# preview (when it is built), their manual pages diruderero(1),
# diruderero-check(1), diruderero-diff(1) and diruderero-preview(1) (compressed, as a distribution installs them), the
# user guide (and the guides of the preview, the editor files and the
# Python module), the editor files, the example models, the Python module
# diruderero (python/CMakeLists.txt: into lib/python3/dist-packages under a
# /usr prefix, lib/python3.X/dist-packages elsewhere, where Debian's
# interpreter finds it), and in the documentation directory the copyright
# file (machine-readable, with the licence) and the changelog in Debian's
# format, compressed.

include(GNUInstallDirs)

install(TARGETS diruderero RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET diruderero-preview)
  install(TARGETS diruderero-preview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The check program, its manual page and guide, and the editor files: Vim's
# (under the system-wide vimfiles folder) and the VS Code extension folder.
install(TARGETS diruderero-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The model diff, its manual page and guide.
install(TARGETS diruderero-diff RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/diff.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/editors.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/editors/vim/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vim/vimfiles)
# The VS Code extension, with its bundled client (dist/, when built by
# `npm ci && npm run build` in the folder) but not the npm packages it was
# built from.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/editors/vscode/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/diruderero/vscode
        PATTERN node_modules EXCLUDE PATTERN .gitignore EXCLUDE)

# gzip -9n: the best compression, and no name or time stamp in the file,
# so that the same text gives the same bytes.
find_program(DIRUDERERO_GZIP gzip REQUIRED)
set(DIRUDERERO_COMPRESSED_DIR ${PROJECT_BINARY_DIR}/compressed)
set(DIRUDERERO_COMPRESSED "")
function(diruderero_compress source name)
  set(out ${DIRUDERERO_COMPRESSED_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DIRUDERERO_COMPRESSED_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${DIRUDERERO_COMPRESSED_DIR}/${name}
    COMMAND ${DIRUDERERO_GZIP} -9nf ${DIRUDERERO_COMPRESSED_DIR}/${name}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  set(DIRUDERERO_COMPRESSED ${DIRUDERERO_COMPRESSED} ${out} PARENT_SCOPE)
endfunction()
diruderero_compress(${PROJECT_SOURCE_DIR}/docs/diruderero.1 diruderero.1)
diruderero_compress(${PROJECT_SOURCE_DIR}/docs/diruderero-check.1 diruderero-check.1)
diruderero_compress(${PROJECT_SOURCE_DIR}/docs/diruderero-diff.1 diruderero-diff.1)
if(DIRUDERERO_PYTHON_BUILT)
  diruderero_compress(${PROJECT_SOURCE_DIR}/docs/diruderero-import.1 diruderero-import.1)
  install(FILES ${DIRUDERERO_COMPRESSED_DIR}/diruderero-import.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
if(TARGET diruderero-preview)
  diruderero_compress(${PROJECT_SOURCE_DIR}/docs/diruderero-preview.1 diruderero-preview.1)
endif()
if(TARGET diruderero-report)
  diruderero_compress(${PROJECT_SOURCE_DIR}/docs/diruderero-report.1 diruderero-report.1)
endif()
# The language server and its manual page.
if(TARGET diruderero-lsp)
  diruderero_compress(${PROJECT_SOURCE_DIR}/docs/diruderero-lsp.1 diruderero-lsp.1)
  install(TARGETS diruderero-lsp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${DIRUDERERO_COMPRESSED_DIR}/diruderero-lsp.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
diruderero_compress(${PROJECT_SOURCE_DIR}/packaging/debian/changelog changelog)
add_custom_target(diruderero_compressed_docs ALL DEPENDS ${DIRUDERERO_COMPRESSED})

install(FILES ${DIRUDERERO_COMPRESSED_DIR}/diruderero.1.gz
              ${DIRUDERERO_COMPRESSED_DIR}/diruderero-check.1.gz
              ${DIRUDERERO_COMPRESSED_DIR}/diruderero-diff.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET diruderero-preview)
  install(FILES ${DIRUDERERO_COMPRESSED_DIR}/diruderero-preview.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
# The model report, its manual page and guide.
if(TARGET diruderero-report)
  install(TARGETS diruderero-report RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${DIRUDERERO_COMPRESSED_DIR}/diruderero-report.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/report.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
        ${DIRUDERERO_COMPRESSED_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/user-guide.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME diruderero-user-guide.md)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The guides of the model preview and of the Python module beside the user
# guide, with the pictures of the guides.
if(TARGET diruderero-preview AND EXISTS ${PROJECT_SOURCE_DIR}/docs/preview.md)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/preview.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/images)

if(DIRUDERERO_PYTHON_BUILT)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/python.md ${PROJECT_SOURCE_DIR}/docs/gis.md
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "diruderero")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "DIRUDERERO developers")
set(CPACK_PACKAGE_CONTACT "DIRUDERERO developers <developers@diruderero.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "input preprocessor of a 3-D groundwater flow and solute-transport simulator")
set(CPACK_PACKAGE_DESCRIPTION
    "DIRUDERERO reads a keyword data file (prefix.trans.dat) of one or more\n\
simulation periods, builds a finite-difference model on a rectilinear grid\n\
(media, initial heads and chemistry, boundary conditions, wells and rivers),\n\
checks it, echoes the input with every error and warning to prefix.log and\n\
writes the simulator's fixed-form data file Kalvo.tmp.\n\
diruderero-preview reads and checks the same data file and writes the model\n\
of every period as VTK files for ParaView instead; diruderero-diff compares\n\
two models (data files or decks) record by record in model terms.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "DIRUDERERO developers <developers@diruderero.org>")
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
# The Python module needs the interpreter it was built for and numpy.
if(DIRUDERERO_PYTHON_BUILT)
  string(REPLACE "." ";" python_version_parts "${DIRUDERERO_PYTHON_VERSION}")
  list(GET python_version_parts 1 python_minor)
  math(EXPR python_next_minor "${python_minor} + 1")
  set(python_depends
      "python3 (>= ${DIRUDERERO_PYTHON_VERSION}~), python3 (<< 3.${python_next_minor}), python3-numpy, python3-gdal, python3-shapely, python3-pyproj")
  if(CPACK_DEBIAN_PACKAGE_DEPENDS)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${python_depends}")
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${python_depends}")
  endif()
endif()
# The byte-compiled files of the Python module go with the package.
if(DIRUDERERO_PYTHON_BUILT)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/packaging/debian/prerm")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
# The packaged programs carry no debugging information.
set(CPACK_STRIP_FILES ON)
include(CPack)

# `cmake --install` into a scratch prefix, and the installed program run.
if(DIRUDERERO_TESTS)
  add_test(NAME install.layout
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/check_install.sh ${CMAKE_COMMAND}
            ${PROJECT_BINARY_DIR} ${PROJECT_VERSION})
  if(DIRUDERERO_PYTHON_BUILT)
    set_tests_properties(install.layout PROPERTIES ENVIRONMENT
      "PYTHON_MODULE_DIR=${DIRUDERERO_PYTHON_INSTALL_DIR};PYTHON=${DIRUDERERO_PYTHON_EXECUTABLE}")
  endif()
  # The Debian package built with cpack, its contents and lintian's verdict;
  # skipped where dpkg-deb or lintian is missing, and in the sanitizer
  # builds, whose programs are not for a package.
  if(NOT DIRUDERERO_SANITIZE AND NOT DIRUDERERO_THREAD_SANITIZE)
    add_test(NAME package.lintian
      COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/check_package.sh ${CMAKE_CPACK_COMMAND}
              ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
    set_tests_properties(package.lintian PROPERTIES SKIP_RETURN_CODE 77 RUN_SERIAL ON)
    if(DIRUDERERO_PYTHON_BUILT)
      set_tests_properties(package.lintian PROPERTIES ENVIRONMENT "PYTHON_MODULE_BUILT=1")
    endif()
  endif()
endif()
