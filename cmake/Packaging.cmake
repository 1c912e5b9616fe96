# Installation and the Debian package: the program and its tools in bin, the bundled content and a ready
# demonstration database in share/evrimo, the desktop entry with its icon, man pages and the guide. Nothing is
# installed into a user's folders and the package has no maintainer scripts: installing, upgrading and removing it
# never touches a user's data.
include(GNUInstallDirs)
set(EVRIMO_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/evrimo)

# Installing (and cpack) takes what the build made; the package test runs after the whole build.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(EVRIMO_TOOLS evrimo-builddb evrimo-copydb evrimo-export evrimo-score evrimo-printportraits evrimo-serve)
install(TARGETS evrimo ${EVRIMO_TOOLS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program's module of the profile charts and printing, which it loads from lib/<architecture>/evrimo beside its
# bin (a private module: no ldconfig, no shared library of the system).
install(TARGETS evrimo-charts LIBRARY DESTINATION ${EVRIMO_MODULE_DIR})

install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/evrimo/content)

# The demonstration database: the bundled content, built by the program's own tool.
set(EVRIMO_DEMO_DB ${CMAKE_BINARY_DIR}/packaging/BDPsy.mdb)
file(GLOB_RECURSE EVRIMO_CONTENT_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*.csv)
add_custom_command(OUTPUT ${EVRIMO_DEMO_DB}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND ${CMAKE_COMMAND} -E rm -f ${EVRIMO_DEMO_DB}
    COMMAND evrimo-builddb ${CMAKE_SOURCE_DIR}/content ${EVRIMO_DEMO_DB}
    DEPENDS evrimo-builddb ${EVRIMO_CONTENT_FILES}
    COMMENT "Building the demonstration database")

# Man pages, compressed as Debian keeps them.
set(EVRIMO_MAN_PAGES)
foreach(page evrimo ${EVRIMO_TOOLS})
    set(gz ${CMAKE_BINARY_DIR}/packaging/${page}.1.gz)
    add_custom_command(OUTPUT ${gz}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
        COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/man/${page}.1 > ${gz}
        DEPENDS ${CMAKE_SOURCE_DIR}/packaging/man/${page}.1)
    list(APPEND EVRIMO_MAN_PAGES ${gz})
endforeach()

# The maintainer, in the changelog and the package: the project's own address, which needs no setting of the machine
# that builds it.
set(EVRIMO_MAINTAINER "Evrimo maintainers <maintainers@users.noreply.c-seed-ee54c044.example>")
# The changelog as Debian keeps it for a package of its own upstream: changelog.gz, its entry of this version.
set(EVRIMO_VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
set(EVRIMO_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${EVRIMO_CHANGELOG}
    COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/packaging/changelog > ${EVRIMO_CHANGELOG}
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog)
add_custom_target(evrimo_package_files ALL DEPENDS ${EVRIMO_DEMO_DB} ${EVRIMO_MAN_PAGES} ${EVRIMO_CHANGELOG})

install(FILES ${EVRIMO_DEMO_DB} DESTINATION ${CMAKE_INSTALL_DATADIR}/evrimo)
install(FILES ${EVRIMO_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/evrimo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/evrimo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The guide lives with the program's data: F1 opens it, and a system may leave /usr/share/doc out.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ru/ DESTINATION ${CMAKE_INSTALL_DATADIR}/evrimo/guide)
install(FILES ${CMAKE_SOURCE_DIR}/docs/CLASSROOM.md ${CMAKE_SOURCE_DIR}/docs/MMPI-KEY.md
        ${CMAKE_SOURCE_DIR}/packaging/copyright ${EVRIMO_CHANGELOG} DESTINATION ${EVRIMO_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME evrimo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${EVRIMO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "психологическое диагностирование школьников и студентов")
# The long description in lines of at most 80 characters, as Debian's tools show it. Its first line names the program
# in Latin letters as well: lintian compares it with the synopsis by their Latin letters and digits alone.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Эвримо (Evrimo) регистрирует испытуемых, проводит двенадцать психологических\n"
    "тестов, хранит их результаты и строит по ним психологический портрет,\n"
    "на экране и на бумаге. Данные хранятся в файле или на сервере PostgreSQL\n"
    "компьютерного класса.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the binaries link come from dpkg-shlibdeps; the plugins Qt loads at run time are named here:
# the SQLite and PostgreSQL drivers, the platform plugins, Qt's own Russian texts, a font with Arial's metrics
# for the printed portrait, and libxlsxwriter, which the export opens when it first writes a workbook.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation, libxlsxwriter4")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
