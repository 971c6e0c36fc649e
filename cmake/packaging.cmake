# Installation (cmake --install) and the Debian package (cpack -G DEB).
#
#   bin/                  qlptax, qlptax-demo
#   share/qlptax/         the help files
#   share/qlptax/updates/ the tax updates (YYYY.dat)
#   share/man/man1/       qlptax.1.gz, qlptax-demo.1.gz
#   share/bash-completion/completions/qlptax
#   share/doc/qlptax/     README.md, copyright (which holds the licence), changelog.gz
#   etc/qlptax.conf       the commented system configuration file (/etc for
#                         the prefix /usr, as the package has it)

install(TARGETS qlptax qlptax-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (cmake --install --strip, and the package) also leaves
# out the compilers' and linker's names, as Debian's packages do.
find_program(QLPTAX_OBJCOPY NAMES ${CMAKE_OBJCOPY} objcopy)
if(QLPTAX_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program qlptax qlptax-demo)
        execute_process(COMMAND \"${QLPTAX_OBJCOPY}\" --remove-section=.comment
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\" COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()")
endif()

# The system configuration file goes where the system's files go: /etc when
# the prefix is /usr (the package's), PREFIX/etc elsewhere. The prefix is the
# one of the install, so this is worked out then (file(INSTALL) puts DESTDIR
# before it).
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(qlptax_etc /etc)
  else()
    set(qlptax_etc \"\${CMAKE_INSTALL_PREFIX}/etc\")
  endif()
  file(INSTALL \"${CMAKE_SOURCE_DIR}/doc/qlptax.conf\" DESTINATION \"\${qlptax_etc}\")")

file(GLOB QLPTAX_HELP_FILES ${CMAKE_SOURCE_DIR}/help/*.HLP)
install(FILES ${QLPTAX_HELP_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/qlptax)
# The tax updates, one catalogue file a year, chosen with --year.
install(FILES ${QLPTAX_UPDATE_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/qlptax/updates)

# The bash completion goes where bash-completion looks under the prefix: its
# pkg-config file says where that is, relative to its own prefix.
set(QLPTAX_COMPLETIONS_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
find_program(QLPTAX_PKG_CONFIG pkg-config)
if(QLPTAX_PKG_CONFIG)
  execute_process(COMMAND ${QLPTAX_PKG_CONFIG} --define-variable=prefix=/QLPTAX-PREFIX --variable=completionsdir bash-completion
    OUTPUT_VARIABLE QLPTAX_PKG_COMPLETIONS OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE QLPTAX_PKG_STATUS)
  if(QLPTAX_PKG_STATUS EQUAL 0 AND QLPTAX_PKG_COMPLETIONS MATCHES "^/QLPTAX-PREFIX/(.+)$")
    set(QLPTAX_COMPLETIONS_DIR ${CMAKE_MATCH_1})
  endif()
endif()
install(FILES ${CMAKE_SOURCE_DIR}/doc/bash-completion/qlptax DESTINATION ${QLPTAX_COMPLETIONS_DIR})

# Manual pages go in compressed, as Debian has them.
set(QLPTAX_MANUAL_PAGES qlptax.1 qlptax-demo.1)
find_program(QLPTAX_GZIP gzip)
set(QLPTAX_INSTALLED_PAGES)
foreach(page ${QLPTAX_MANUAL_PAGES})
  if(QLPTAX_GZIP)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${QLPTAX_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/doc/${page} > ${CMAKE_BINARY_DIR}/man/${page}.gz
      DEPENDS ${CMAKE_SOURCE_DIR}/doc/${page}
      VERBATIM)
    list(APPEND QLPTAX_INSTALLED_PAGES ${CMAKE_BINARY_DIR}/man/${page}.gz)
  else()
    list(APPEND QLPTAX_INSTALLED_PAGES ${CMAKE_SOURCE_DIR}/doc/${page})
  endif()
endforeach()
add_custom_target(qlptax_manual_pages ALL DEPENDS ${QLPTAX_INSTALLED_PAGES})
install(FILES ${QLPTAX_INSTALLED_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The package.
set(QLPTAX_MAINTAINER "The qlptax developers <qlptax@example.org>" CACHE STRING
  "Maintainer of the Debian package, as \"Name <address>\"")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qlptax)
set(CPACK_PACKAGE_VENDOR "The qlptax developers")
set(CPACK_PACKAGE_CONTACT "${QLPTAX_MAINTAINER}")
# The package carries the program's own version text (92.06.00).
math(EXPR QLPTAX_MINOR_PADDED "100 + ${PROJECT_VERSION_MINOR}")
math(EXPR QLPTAX_PATCH_PADDED "100 + ${PROJECT_VERSION_PATCH}")
string(SUBSTRING ${QLPTAX_MINOR_PADDED} 1 2 QLPTAX_MINOR_PADDED)
string(SUBSTRING ${QLPTAX_PATCH_PADDED} 1 2 QLPTAX_PATCH_PADDED)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION_MAJOR}.${QLPTAX_MINOR_PADDED}.${QLPTAX_PATCH_PADDED}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "payroll withholding tax tables for a text-mode accounting package")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "qlptax is the Payroll Tax Tables utility of the Quillbook Plus accounting\n"
  "package, for Linux terminals. It keeps a company's payroll withholding\n"
  "tables in the package's PRTAX.DAT file (current and legacy layouts, byte\n"
  "for byte as the other programs of the package read them) and carries the\n"
  "1992 federal, state and local withholding tables and FICA values as\n"
  "built-in data. On one 80x25 session screen the user installs, replaces and\n"
  "deletes tables; the built-in tables print to a printer, a file or an\n"
  "on-screen viewer.\n"
  "\n"
  "qlptax-demo writes a demo installation of the package to try it on.")
# README, copyright with the licence, and the Debian changelog (compressed,
# as Debian has it; it names the version and the maintainer of the package).
configure_file(${CMAKE_SOURCE_DIR}/doc/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
# The installed README shows the screenshots from beside it (screenshots/,
# below), not from the source tree's doc/.
file(READ ${CMAKE_SOURCE_DIR}/README.md QLPTAX_README)
string(REPLACE "](doc/screenshots/" "](screenshots/" QLPTAX_README "${QLPTAX_README}")
file(WRITE ${CMAKE_BINARY_DIR}/doc/README.md "${QLPTAX_README}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/README.md)
set(QLPTAX_DOC_FILES ${CMAKE_BINARY_DIR}/doc/README.md ${CMAKE_SOURCE_DIR}/doc/copyright)
if(QLPTAX_GZIP)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
    COMMAND ${QLPTAX_GZIP} -9 -n -c ${CMAKE_BINARY_DIR}/doc/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
    DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog
    VERBATIM)
  add_custom_target(qlptax_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
  list(APPEND QLPTAX_DOC_FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz)
else()
  list(APPEND QLPTAX_DOC_FILES ${CMAKE_BINARY_DIR}/doc/changelog)
endif()
install(FILES ${QLPTAX_DOC_FILES} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The catalogue file format (what --catalogue reads), and the pictures the
# README shows, at the paths its links give.
install(FILES ${CMAKE_SOURCE_DIR}/data/FORMAT.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/doc/screenshots DESTINATION ${CMAKE_INSTALL_DOCDIR} FILES_MATCHING PATTERN "*.svg")

set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QLPTAX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends comes from the libraries the binaries link: dpkg-shlibdeps (in
# dpkg-dev) names their packages, and CPack needs file to find the binaries.
find_program(QLPTAX_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(QLPTAX_FILE_TOOL file)
if(QLPTAX_DPKG_SHLIBDEPS AND QLPTAX_FILE_TOOL)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(WARNING "dpkg-shlibdeps or file is missing: a Debian package built now has no Depends line "
    "(apt-get install dpkg-dev file, then configure again)")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# /etc/qlptax.conf is the administrator's: an upgrade keeps their changes.
file(WRITE ${CMAKE_BINARY_DIR}/debian/conffiles "/etc/qlptax.conf\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/conffiles)

include(CPack)
