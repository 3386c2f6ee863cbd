# Installs the build into a scratch DESTDIR as a package would (prefix /usr) and runs the
# installed game there: its version, and `levels check` on the installed floors file. A
# broken copy of that file must then fail the check under the installed file's name, which
# shows the installed game reads its own data, not the source tree's.
cmake_minimum_required(VERSION 3.25)
# Takes -DBUILD_DIR=... -DRELEASE=... -DRELEASE_MONTH=... ("December 2026") (the scratch DESTDIR is made outside the build tree, where
# an installed game is: a program inside the build tree reads the source tree's data).
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE DEST OUTPUT_STRIP_TRAILING_WHITESPACE)
set(ENV{DESTDIR} ${DEST})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(root ${DEST}/usr)
foreach(file games/telvanor share/games/telvanor/floors.txt share/games/telvanor/ways.txt
             share/applications/org.telvanor.game.desktop
             share/metainfo/org.telvanor.game.metainfo.xml share/man/man6/telvanor.6.gz
             share/bash-completion/completions/telvanor share/doc/telvanor/copyright
             share/doc/telvanor/changelog.gz share/doc/telvanor/sim.md
             share/doc/telvanor/floors.md
             share/icons/hicolor/48x48/apps/telvanor.png
             share/icons/hicolor/128x128/apps/telvanor.png
             share/icons/hicolor/256x256/apps/telvanor.png)
    if(NOT EXISTS ${root}/${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
file(READ ${root}/share/icons/hicolor/256x256/apps/telvanor.png signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "the icon is not a PNG file: ${signature}")
endif()
file(STRINGS ${root}/share/applications/org.telvanor.game.desktop entry)
foreach(line "[Desktop Entry]" "Type=Application" "Exec=/usr/games/telvanor" "Icon=telvanor"
             "StartupWMClass=telvanor")
    if(NOT line IN_LIST entry)
        message(FATAL_ERROR "the desktop entry has no line '${line}'")
    endif()
endforeach()

# The metainfo names no home page and no screenshots unless the build has a home page.
file(READ ${root}/share/metainfo/org.telvanor.game.metainfo.xml metainfo)
if(metainfo MATCHES "<url|<screenshot|@")
    message(FATAL_ERROR "the metainfo of a build without a home page names one:\n${metainfo}")
endif()

# The man page carries the release's date, not the build's, and the documents it names are
# installed.
execute_process(COMMAND gzip -dc ${root}/share/man/man6/telvanor.6.gz OUTPUT_VARIABLE page)
string(REGEX MATCH "\n\\.TH [^\n]*" title "\n${page}")
if(NOT title MATCHES "\"${RELEASE_MONTH}\"")
    message(FATAL_ERROR "the man page's date is not '${RELEASE_MONTH}': ${title}")
endif()
string(REGEX MATCHALL "/usr/share/doc/telvanor/[a-z]+\\.md" named "${page}")
if(NOT named)
    message(FATAL_ERROR "the man page names no installed document")
endif()
foreach(document IN LISTS named)
    if(NOT EXISTS ${DEST}${document})
        message(FATAL_ERROR "the man page names ${document}, which is not installed")
    endif()
endforeach()

execute_process(COMMAND ${root}/games/telvanor --version
                RESULT_VARIABLE status OUTPUT_VARIABLE version)
if(NOT status EQUAL 0 OR NOT version MATCHES "^telvanor ${RELEASE}\n")
    message(FATAL_ERROR "the installed telvanor --version: status ${status}, '${version}'")
endif()

execute_process(COMMAND ${root}/games/telvanor levels check
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "levels check of the installed floors: status ${status}\n${errors}")
endif()

# A build tree of another project above the installed game (a CMakeCache.txt that names no
# telvanor source folder) is not the game's: it still reads its installed files, which the
# broken copy below shows.
file(WRITE ${root}/CMakeCache.txt "other_SOURCE_DIR:STATIC=${DEST}/elsewhere\n")

file(APPEND ${root}/share/games/telvanor/floors.txt "this is not a floor\n")
execute_process(COMMAND ${root}/games/telvanor levels check
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(status EQUAL 0 OR NOT errors MATCHES "${root}/share/games/telvanor/floors.txt")
    message(FATAL_ERROR "the installed game did not read its installed floors file: status "
                        "${status}\n${errors}")
endif()

# Without its floors file the installed game names the installed file, and never falls back
# on the source tree's.
file(REMOVE ${root}/share/games/telvanor/floors.txt)
execute_process(COMMAND ${root}/games/telvanor levels check
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(status EQUAL 0 OR NOT errors MATCHES "${root}/share/games/telvanor/floors.txt")
    message(FATAL_ERROR "the installed game without its floors file: status ${status}\n${errors}")
endif()
file(REMOVE_RECURSE ${DEST})
