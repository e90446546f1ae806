# `make install` and `make package`: the three programs, a manual page for
# each, bash completion for them, and the README, change log, copyright and
# samples as documentation, laid out as Debian's policy asks (manual pages
# and change logs compressed, the licence in the copyright file). PREFIX and
# DESTDIR come from the Makefile.
include(GNUInstallDirs)

set(SUITE_PACKAGE_NAME text-suite)
set(SUITE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${SUITE_PACKAGE_NAME})
set(SUITE_COMPLETION_DIR ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
# The project has no mail domain of its own yet: the address is the
# reserved example domain until a packager sets a real one.
set(SUITE_MAINTAINER_MAIL "text-suite@example.org" CACHE STRING
    "Mail address of the package's maintainer (Debian Maintainer field)")
set(SUITE_MAINTAINER "text-suite developers <${SUITE_MAINTAINER_MAIL}>")
# The Debian revision of the package and the date of this release, for the
# package's change log.
set(SUITE_DEB_REVISION 1)
set(SUITE_DEB_VERSION ${PROJECT_VERSION}-${SUITE_DEB_REVISION})
set(SUITE_RELEASE_DATE "Sun, 13 Dec 2026 12:00:00 +0000")

# suite_gzip(<target> <source> <output>): <output> is <source> compressed
# the way Debian wants it (best compression, no name or time inside, so
# that the same source gives the same bytes).
set(suite_compressed)
function(suite_gzip source output)
  add_custom_command(OUTPUT ${output}
                     COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${source} ${output}
                     DEPENDS ${source} VERBATIM)
  set(suite_compressed ${suite_compressed} ${output} PARENT_SCOPE)
endfunction()

set(pkg_dir ${CMAKE_BINARY_DIR}/package-files)
set(suite_programs)
foreach(prog STRIPTAG colsift repsift)
  if(TARGET ${prog})
    list(APPEND suite_programs ${prog})
    suite_gzip(${CMAKE_SOURCE_DIR}/man/${prog}.1 ${pkg_dir}/${prog}.1.gz)
    install(FILES ${pkg_dir}/${prog}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    # bash-completion loads the file named after the command it completes.
    install(FILES ${CMAKE_SOURCE_DIR}/completion/text-suite.bash
            DESTINATION ${SUITE_COMPLETION_DIR} RENAME ${prog})
  endif()
endforeach()
install(TARGETS ${suite_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/copyright.in ${pkg_dir}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in ${pkg_dir}/changelog.Debian @ONLY)
suite_gzip(${pkg_dir}/changelog.Debian ${pkg_dir}/changelog.Debian.gz)
suite_gzip(${CMAKE_SOURCE_DIR}/CHANGELOG.md ${pkg_dir}/changelog.gz)
add_custom_target(package_files ALL DEPENDS ${suite_compressed})
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${pkg_dir}/copyright ${pkg_dir}/changelog.gz
              ${pkg_dir}/changelog.Debian.gz
        DESTINATION ${SUITE_DOC_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/samples DESTINATION ${SUITE_DOC_DIR})

# The Debian package (`make package`): dpkg-shlibdeps (Debian: dpkg-dev)
# finds the libraries the programs need; lintian accepts it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${SUITE_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${SUITE_DEB_REVISION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "plain-text tools for examiners: STRIPTAG, colsift, repsift")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "STRIPTAG writes beside every selected file of a directory tree a copy with\n"
       "the HTML markup removed; colsift splits the metadata column of a forensic\n"
       "tool's tab-delimited export list into columns of their own; repsift culls\n"
       "the metadata lines of that tool's HTML report. None changes its input.")
set(CPACK_PACKAGE_CONTACT ${SUITE_MAINTAINER})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS bash-completion)
include(CPack)
