# Script (cmake -P) that makes the Windows release zip of the suite:
#   cmake -DBIN=<folder of the .exe files> -DSOURCE=<source tree>
#         -DOUT=<folder for the zip> -DVERSION=<x.y.z> [-DSTRIP=<strip program>]
#         -P cmake/PackageWindows.cmake
# The zip, text-suite-<version>-win32.zip, holds one folder of the same
# name (so that unpacking it makes one folder), and in it the three programs, the
# README, change log and licence as text files with CR LF line ends, the
# samples, and SHA256SUMS (the digest of every other file in it, in the
# form sha256sum reads). Beside it, <zip>.sha256 holds the same line for
# the zip itself. Every file in the zip has the same fixed time, so the same
# inputs give the same zip.
foreach(v BIN SOURCE OUT VERSION)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "PackageWindows.cmake: -D${v}=... missing")
  endif()
endforeach()

set(name text-suite-${VERSION}-win32)
set(stage ${OUT}/${name})
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage})

foreach(prog STRIPTAG colsift repsift)
  if(NOT EXISTS ${BIN}/${prog}.exe)
    message(FATAL_ERROR "${BIN}/${prog}.exe is missing: build the Windows programs first")
  endif()
  file(COPY ${BIN}/${prog}.exe DESTINATION ${stage})
  # The release carries no debugging information.
  if(STRIP)
    execute_process(COMMAND ${STRIP} --strip-debug ${stage}/${prog}.exe RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${STRIP} failed on ${prog}.exe")
    endif()
  endif()
endforeach()

# Text files for Notepad: CR LF line ends (a CR already there is kept once).
function(text_file source target)
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${stage}/${target} "${text}")
endfunction()
text_file(${SOURCE}/README.md README.txt)
text_file(${SOURCE}/CHANGELOG.md CHANGELOG.txt)
text_file(${SOURCE}/LICENSE LICENSE.txt)

# The samples as they are, byte for byte: some are UTF-16 or hold carriage
# returns on purpose. The demo scripts are for a POSIX shell: left out.
file(COPY ${SOURCE}/samples DESTINATION ${stage} PATTERN "*.sh" EXCLUDE)

file(GLOB_RECURSE files RELATIVE ${stage} ${stage}/*)
list(SORT files)
set(sums "")
foreach(f ${files})
  file(SHA256 ${stage}/${f} digest)
  string(APPEND sums "${digest}  ${f}\n")
endforeach()
file(WRITE ${stage}/SHA256SUMS "${sums}")
list(APPEND files SHA256SUMS)
list(SORT files)

list(TRANSFORM files PREPEND ${name}/)

set(zip ${OUT}/${name}.zip)
file(REMOVE ${zip})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip "--mtime=2026-12-13 12:00:00 UTC"
                        ${files}
                WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not make ${zip}")
endif()
file(SHA256 ${zip} digest)
file(WRITE ${zip}.sha256 "${digest}  ${name}.zip\n")
file(REMOVE_RECURSE ${stage})
message(STATUS "Windows release: ${zip}")
