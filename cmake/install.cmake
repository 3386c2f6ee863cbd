# What `cmake --install` lays out, in the usual places under the prefix. The Debian package is
# made of this install by debian/ (`dpkg-buildpackage`), which holds the package's own
# description: name, summary, dependencies (docs/desktop.md, "Installing").
include(GNUInstallDirs)

set(TELVANOR_INSTALL_GAMESDIR games CACHE STRING
    "Where the executable goes under the prefix (games: /usr/games, as Debian keeps games)")
set(TELVANOR_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/telvanor CACHE STRING
    "Where the floors and ways files go under the prefix (share/games/telvanor, as Debian keeps games' data)")
set(TELVANOR_HOMEPAGE "" CACHE STRING
    "The game's home page, where the AppStream screenshots are published; empty: the metainfo names neither")
if(NOT TELVANOR_HOMEPAGE STREQUAL "" AND NOT TELVANOR_HOMEPAGE MATCHES "^https://[^ <>\"&]+$")
    message(FATAL_ERROR "TELVANOR_HOMEPAGE must be an https:// address, got '${TELVANOR_HOMEPAGE}'")
endif()
set(telvanor_gamesdir_full ${CMAKE_INSTALL_PREFIX}/${TELVANOR_INSTALL_GAMESDIR})
set(telvanor_datadir_full ${CMAKE_INSTALL_PREFIX}/${TELVANOR_INSTALL_DATADIR})

# The installed game finds its floors relative to its own executable, wherever the prefix is;
# the full paths (the prefix's) only when its own path cannot be read, and in its help.
file(RELATIVE_PATH telvanor_installed_data ${telvanor_gamesdir_full} ${telvanor_datadir_full})
file(RELATIVE_PATH telvanor_installed_locale
     ${telvanor_gamesdir_full} ${CMAKE_INSTALL_FULL_LOCALEDIR})
target_compile_definitions(telvanor_cli PRIVATE
    TELVANOR_INSTALLED_LOCALE_DIR="${telvanor_installed_locale}"
    TELVANOR_INSTALLED_FULL_LOCALE_DIR="${CMAKE_INSTALL_FULL_LOCALEDIR}"
    TELVANOR_INSTALLED_DATA_DIR="${telvanor_installed_data}"
    TELVANOR_INSTALLED_FULL_DATA_DIR="${telvanor_datadir_full}"
    TELVANOR_INSTALLED_DOC_DIR="${CMAKE_INSTALL_FULL_DOCDIR}")

# A cross build (scripts/cross, debian/rules) cannot run what it builds: the build machine's own telvanor
# and telvanor_icon, built from the same source, write the man page and paint the icons.
set(TELVANOR_HOST_TELVANOR "" CACHE FILEPATH
    "Cross builds: a telvanor built for the build machine, which writes the man page")
set(TELVANOR_HOST_ICON "" CACHE FILEPATH
    "Cross builds: a telvanor_icon built for the build machine, which paints the icons")
if(CMAKE_CROSSCOMPILING AND (NOT TELVANOR_HOST_TELVANOR OR NOT TELVANOR_HOST_ICON))
    message(FATAL_ERROR "a cross build needs TELVANOR_HOST_TELVANOR and TELVANOR_HOST_ICON: "
                        "the build machine's own telvanor and telvanor_icon (scripts/cross builds them)")
endif()
if(TELVANOR_HOST_TELVANOR)
    set(telvanor_help_program ${TELVANOR_HOST_TELVANOR})
else()
    set(telvanor_help_program $<TARGET_FILE:telvanor>)
endif()
if(TELVANOR_HOST_ICON)
    set(telvanor_icon_program ${TELVANOR_HOST_ICON})
else()
    set(telvanor_icon_program $<TARGET_FILE:telvanor_icon>)
endif()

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
        COMMAND ${telvanor_icon_program} ${icon} ${size}
        DEPENDS telvanor_icon
        COMMENT "Painting the ${size} x ${size} icon")
    list(APPEND telvanor_icon_files ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(telvanor_icons ALL DEPENDS ${telvanor_icon_files})

# The desktop entry, whose Exec names the executable where this install puts it (the prefix
# is known only when installing: `cmake --install --prefix`), and the AppStream metainfo.
# Both carry the translations of po/ (msgfmt merges them in: Name[de]=..., <summary
# xml:lang="de">).
set(telvanor_desktop_file ${CMAKE_BINARY_DIR}/share/org.telvanor.game.desktop)
set(telvanor_desktop_template ${CMAKE_BINARY_DIR}/share/org.telvanor.game.desktop.in)
set(telvanor_metainfo_file ${CMAKE_BINARY_DIR}/share/org.telvanor.game.metainfo.xml)
# The home page and the screenshots published there only when there is one: a software centre
# shows nothing for an address that does not answer.
set(telvanor_metainfo_homepage "")
if(TELVANOR_HOMEPAGE)
    string(CONCAT telvanor_metainfo_homepage
        "  <url type=\"homepage\">${TELVANOR_HOMEPAGE}</url>\n"
        "  <screenshots>\n"
        "    <screenshot type=\"default\">\n"
        "      <caption>The home screen of the first building</caption>\n"
        "      <image type=\"source\" width=\"540\" height=\"960\">${TELVANOR_HOMEPAGE}/screenshots/home.png</image>\n"
        "    </screenshot>\n"
        "    <screenshot>\n"
        "      <caption>A floor half cleaned</caption>\n"
        "      <image type=\"source\" width=\"540\" height=\"960\">${TELVANOR_HOMEPAGE}/screenshots/floor.png</image>\n"
        "    </screenshot>\n"
        "  </screenshots>\n")
endif()
configure_file(data/org.telvanor.game.metainfo.xml.in ${telvanor_metainfo_file}.in @ONLY)
set(telvanor_po_files)
foreach(language IN LISTS telvanor_languages)
    list(APPEND telvanor_po_files ${CMAKE_SOURCE_DIR}/po/${language}.po)
endforeach()
add_custom_command(OUTPUT ${telvanor_desktop_template}
    COMMAND ${MSGFMT} --desktop --template=${CMAKE_SOURCE_DIR}/data/org.telvanor.game.desktop.in
            -d ${CMAKE_SOURCE_DIR}/po --output-file=${telvanor_desktop_template}
    DEPENDS ${CMAKE_SOURCE_DIR}/data/org.telvanor.game.desktop.in ${telvanor_po_files}
            ${CMAKE_SOURCE_DIR}/po/LINGUAS
    COMMENT "Translating the desktop entry")
add_custom_command(OUTPUT ${telvanor_metainfo_file}
    COMMAND ${MSGFMT} --xml --template=${telvanor_metainfo_file}.in -d ${CMAKE_SOURCE_DIR}/po
            --output-file=${telvanor_metainfo_file}
    DEPENDS ${telvanor_metainfo_file}.in ${telvanor_po_files} ${CMAKE_SOURCE_DIR}/po/LINGUAS
    COMMENT "Translating the metainfo")
add_custom_target(telvanor_metadata ALL DEPENDS ${telvanor_desktop_template} ${telvanor_metainfo_file})

# The man page, telvanor(6), made by help2man from the program's own --help and --version
# (every command's and subcommand's), with the files, environment and exit statuses of
# packaging/telvanor.h2m; the changelog. Both compressed as Debian wants, without a time
# stamp. The page's date is the release's (TELVANOR_RELEASE_DATE), or SOURCE_DATE_EPOCH when
# the build has one (dpkg-buildpackage sets it to the Debian changelog's), never the day of
# the build.
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(telvanor_man_epoch $ENV{SOURCE_DATE_EPOCH})
else()
    telvanor_epoch_of_date(${TELVANOR_RELEASE_DATE} telvanor_man_epoch)
endif()
set(man_dir ${CMAKE_BINARY_DIR}/man)
add_custom_command(OUTPUT ${man_dir}/telvanor.6.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
    COMMAND ${CMAKE_COMMAND} -DTELVANOR=${telvanor_help_program} -DOUT=${man_dir}/commands.h2m
            -P ${CMAKE_SOURCE_DIR}/cmake/man_commands.cmake
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${telvanor_man_epoch} LC_ALL=C.UTF-8
            ${HELP2MAN} --no-info --no-discard-stderr --section=6 --source=Telvanor
            --manual=Games --include=${CMAKE_SOURCE_DIR}/packaging/telvanor.h2m
            --include=${man_dir}/commands.h2m --output=${man_dir}/telvanor.6
            ${telvanor_help_program}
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
install(FILES data/floors.txt data/ways.txt DESTINATION ${TELVANOR_INSTALL_DATADIR})
install(CODE "
    set(telvanor_installed_executable \"\${CMAKE_INSTALL_PREFIX}/${TELVANOR_INSTALL_GAMESDIR}/telvanor\")
    configure_file(${telvanor_desktop_template} ${telvanor_desktop_file} @ONLY)")
install(FILES ${telvanor_desktop_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${telvanor_metainfo_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(language IN LISTS telvanor_languages)
    install(FILES ${telvanor_locale_dir}/${language}/LC_MESSAGES/telvanor.mo
            DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()
install(FILES ${man_dir}/telvanor.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES packaging/telvanor.bash-completion RENAME telvanor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
# The licence as `copyright` (the Debian package puts debian/copyright, which covers every
# file, in its place), the changelog, and the documents of the formats a player or packager
# reads: the headless runner's scripts (`telvanor sim`) and the floors file.
install(FILES LICENSE RENAME copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${man_dir}/changelog.gz docs/sim.md docs/floors.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
