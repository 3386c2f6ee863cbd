# What `cmake --install` lays out, in the usual places under the prefix, and the Debian
# package CPack makes of it (`cpack -G DEB` in a release build).
include(GNUInstallDirs)

set(TELVANOR_INSTALL_GAMESDIR games CACHE STRING
    "Where the executable goes under the prefix (games: /usr/games, as Debian keeps games)")
set(TELVANOR_MAINTAINER "Telvanor developers <developers@telvanor.example>" CACHE STRING
    "The package's maintainer: a name and an e-mail address in angle brackets")
set(TELVANOR_HOMEPAGE "https://telvanor.example" CACHE STRING
    "The game's home page, where the AppStream screenshots are published")
if(NOT TELVANOR_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
    message(FATAL_ERROR "TELVANOR_MAINTAINER must be 'Name <address>', got '${TELVANOR_MAINTAINER}'")
endif()
set(telvanor_gamesdir_full ${CMAKE_INSTALL_PREFIX}/${TELVANOR_INSTALL_GAMESDIR})

# The installed game finds its floors relative to its own executable, wherever the prefix is.
file(RELATIVE_PATH telvanor_installed_data
     ${telvanor_gamesdir_full} ${CMAKE_INSTALL_FULL_DATADIR}/telvanor)
target_compile_definitions(telvanor_cli PRIVATE
    TELVANOR_INSTALLED_DATA_DIR="${telvanor_installed_data}"
    TELVANOR_INSTALLED_FULL_DATA_DIR="${CMAKE_INSTALL_FULL_DATADIR}/telvanor")

# The icon, painted by our own code at the sizes desktops look for.
add_executable(telvanor_icon src/desktop/icon/main.cpp)
telvanor_warnings(telvanor_icon)
telvanor_sees_everything(telvanor_icon)
target_link_libraries(telvanor_icon PRIVATE telvanor_desktop)
set(telvanor_icon_sizes 48 128 256)
set(telvanor_icon_files)
foreach(size IN LISTS telvanor_icon_sizes)
    set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/telvanor.png)
    add_custom_command(OUTPUT ${icon}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
        COMMAND telvanor_icon ${icon} ${size}
        DEPENDS telvanor_icon
        COMMENT "Painting the ${size} x ${size} icon")
    list(APPEND telvanor_icon_files ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(telvanor_icons ALL DEPENDS ${telvanor_icon_files})

# The desktop entry, whose Exec names the executable where this install puts it (the prefix
# is known only when installing: `cmake --install --prefix`), and the AppStream metainfo.
set(telvanor_desktop_file ${CMAKE_BINARY_DIR}/share/org.telvanor.game.desktop)
set(telvanor_metainfo_file ${CMAKE_BINARY_DIR}/share/org.telvanor.game.metainfo.xml)
configure_file(data/org.telvanor.game.metainfo.xml.in ${telvanor_metainfo_file} @ONLY)

# The man page, telvanor(6), made by help2man from the program's own --help and --version
# (every command's and subcommand's), with the files, environment and exit statuses of
# packaging/telvanor.h2m; the changelog as Debian keeps it. Both compressed as Debian wants.
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
set(man_dir ${CMAKE_BINARY_DIR}/man)
add_custom_command(OUTPUT ${man_dir}/telvanor.6.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
    COMMAND ${CMAKE_COMMAND} -DTELVANOR=$<TARGET_FILE:telvanor> -DOUT=${man_dir}/commands.h2m
            -P ${CMAKE_SOURCE_DIR}/cmake/man_commands.cmake
    COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=6 --source=Telvanor
            --manual=Games --include=${CMAKE_SOURCE_DIR}/packaging/telvanor.h2m
            --include=${man_dir}/commands.h2m --output=${man_dir}/telvanor.6
            $<TARGET_FILE:telvanor>
    COMMAND ${GZIP} -9nf ${man_dir}/telvanor.6
    DEPENDS telvanor ${CMAKE_SOURCE_DIR}/packaging/telvanor.h2m
            ${CMAKE_SOURCE_DIR}/cmake/man_commands.cmake
    COMMENT "Writing the man page telvanor(6) from telvanor --help")
add_custom_command(OUTPUT ${man_dir}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
    COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${man_dir}/changelog.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(telvanor_docs ALL DEPENDS ${man_dir}/telvanor.6.gz ${man_dir}/changelog.gz)

# Pictures for the AppStream screenshots, made headless by the real renderer (not part of the
# default build: they need a GL driver). Publish them under TELVANOR_HOMEPAGE/screenshots.
add_custom_target(telvanor_screenshots
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/screenshots
    COMMAND telvanor play --screenshot ${CMAKE_BINARY_DIR}/screenshots/home.png
    COMMAND telvanor play --screenshot ${CMAKE_BINARY_DIR}/screenshots/floor.png --floor 12
            --play --swipes RU
    DEPENDS telvanor
    COMMENT "Taking the AppStream screenshots headless")

install(TARGETS telvanor RUNTIME DESTINATION ${TELVANOR_INSTALL_GAMESDIR})
install(FILES data/floors.txt data/ways.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/telvanor)
install(CODE "
    set(telvanor_installed_executable \"\${CMAKE_INSTALL_PREFIX}/${TELVANOR_INSTALL_GAMESDIR}/telvanor\")
    configure_file(${CMAKE_SOURCE_DIR}/data/org.telvanor.game.desktop.in ${telvanor_desktop_file} @ONLY)")
install(FILES ${telvanor_desktop_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${telvanor_metainfo_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${man_dir}/telvanor.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES packaging/telvanor.bash-completion RENAME telvanor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES packaging/copyright ${man_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME telvanor)
set(CPACK_PACKAGE_VERSION ${TELVANOR_RELEASE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "puzzle game: slide a window cleaner until every window is clean")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A window cleaner hangs from a crane on the facade of a tall building. A\n"
    "swipe slides him like a block on ice until an edge or a blocked cell stops\n"
    "him, cleaning every window on the way. Every floor is one puzzle: 316\n"
    "floors in 31 buildings and four epic bonus floors, with the progress kept\n"
    "between runs.")
set(CPACK_PACKAGE_CONTACT "${TELVANOR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TELVANOR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TELVANOR_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the executable links come from dpkg-shlibdeps (dpkg-dev); what it
# opens at run time by name is listed: the GL, EGL and GLES drivers SDL and libepoxy load,
# and the labels' font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, libgles2, libgl1-mesa-dri, fonts-comfortaa")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
