# `make install` and `make package`: the three programs, a manual page for
# each, bash completion for them, and the README, licence, change log and
# samples as documentation. PREFIX and DESTDIR come from the Makefile.
include(GNUInstallDirs)

set(SUITE_PACKAGE_NAME text-suite)
set(SUITE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${SUITE_PACKAGE_NAME})
set(SUITE_COMPLETION_DIR ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)

set(suite_programs)
foreach(prog STRIPTAG colsift repsift)
  if(TARGET ${prog})
    list(APPEND suite_programs ${prog})
    install(FILES ${CMAKE_SOURCE_DIR}/man/${prog}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    # bash-completion loads the file named after the command it completes.
    install(FILES ${CMAKE_SOURCE_DIR}/completion/text-suite.bash
            DESTINATION ${SUITE_COMPLETION_DIR} RENAME ${prog})
  endif()
endforeach()
install(TARGETS ${suite_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
              ${CMAKE_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${SUITE_DOC_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/samples DESTINATION ${SUITE_DOC_DIR})

# The Debian package (`make package`): dpkg-shlibdeps (Debian: dpkg-dev)
# finds the libraries the programs need.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${SUITE_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "plain-text tools for examiners: STRIPTAG, colsift, repsift")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "STRIPTAG writes beside every selected file of a directory tree a copy with\n"
       "the HTML markup removed; colsift splits the metadata column of a forensic\n"
       "tool's tab-delimited export list into columns of their own; repsift culls\n"
       "the metadata lines of that tool's HTML report. None changes its input.")
set(CPACK_PACKAGE_CONTACT "text-suite developers <text-suite@localhost>")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS bash-completion)
include(CPack)
