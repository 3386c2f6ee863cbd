# The player's languages: every po/LANG.po of po/LINGUAS compiled by gettext's msgfmt into
# locale/LANG/LC_MESSAGES/telvanor.mo under the build tree, which the window, the reminders
# and the page read (src/platform/messages.h); the desktop entry and the metainfo take their
# translations from the same files (cmake/install.cmake).
find_program(MSGFMT msgfmt REQUIRED)
file(STRINGS ${CMAKE_SOURCE_DIR}/po/LINGUAS telvanor_languages REGEX "^[^#]")
set(telvanor_locale_dir ${CMAKE_BINARY_DIR}/locale)
set(telvanor_catalogues)
foreach(language IN LISTS telvanor_languages)
    set(po ${CMAKE_SOURCE_DIR}/po/${language}.po)
    set(mo ${telvanor_locale_dir}/${language}/LC_MESSAGES/telvanor.mo)
    add_custom_command(OUTPUT ${mo}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${telvanor_locale_dir}/${language}/LC_MESSAGES
        COMMAND ${MSGFMT} --check-format --check-header --output-file=${mo} ${po}
        DEPENDS ${po}
        COMMENT "Compiling the ${language} messages")
    list(APPEND telvanor_catalogues ${mo})
endforeach()
add_custom_target(telvanor_translations ALL DEPENDS ${telvanor_catalogues})
