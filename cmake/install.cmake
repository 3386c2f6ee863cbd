# What `cmake --install` lays out, in the usual places under the prefix, and the Debian
# package CPack makes of it (`cpack -G DEB` in a release build).
include(GNUInstallDirs)

# The installed game finds its floors relative to its own executable, wherever the prefix is.
file(RELATIVE_PATH telvanor_installed_data
     ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/telvanor)
target_compile_definitions(telvanor_cli PRIVATE
    TELVANOR_INSTALLED_DATA_DIR="${telvanor_installed_data}"
    TELVANOR_INSTALLED_FULL_DATA_DIR="${CMAKE_INSTALL_FULL_DATADIR}/telvanor")

# The icon, painted by our own code at the sizes desktops look for.
add_executable(telvanor_icon src/desktop/icon/main.cpp)
telvanor_warnings(telvanor_icon)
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

install(TARGETS telvanor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/floors.txt data/ways.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/telvanor)
install(FILES data/telvanor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(CPACK_PACKAGE_NAME telvanor)
set(CPACK_PACKAGE_VERSION ${TELVANOR_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "puzzle game: a window cleaner slides across a facade")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A window cleaner hangs from a crane on the facade of a tall building. A swipe slides\n"
    "him like a block on ice until an edge or a blocked cell stops him, cleaning every\n"
    "window on the way. Every floor is one puzzle: 316 floors in 31 buildings.")
set(CPACK_PACKAGE_CONTACT "Telvanor developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries the executable links come from dpkg-shlibdeps (dpkg-dev); what it
# opens at run time by name is listed: the GL and EGL drivers SDL loads, and the labels' font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, libgl1-mesa-dri, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
