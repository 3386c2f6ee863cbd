# Helpers shared by every target of the project.

# Warnings are errors only when TELVANOR_WERROR is on, as the presets have it: a packager's
# plain build with other flags or another compiler is not stopped by a new warning.
function(telvanor_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                             -Woverloaded-virtual -Wimplicit-fallthrough)
    if(TELVANOR_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    # g++ 12 reports std::string's own copies as overlapping at -O2 ("literal" + a string
    # temporary, GCC bug 105651): a false -Wrestrict that no code of ours can avoid for good.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
endfunction()

# A static library made of every .cpp under the given source folders, except main.cpp.
#
#   telvanor_library(NAME FOLDERS folder... [USES folder...] [ONLY file...])
#
# ONLY keeps just the named files (paths under src/) of those folders: the browser build takes
# the parts of a layer that need nothing it lacks.
# The library's code sees only its own folders and the folders it USES, through an include
# root of its own that links just those folders of src/: an include of a higher layer does
# not compile. docs/game.md has the order of the layers.
function(telvanor_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;USES;ONLY")
    set(sources)
    set(root ${CMAKE_BINARY_DIR}/layers/${name})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root})
    foreach(folder IN LISTS arg_FOLDERS arg_USES)
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
    endforeach()
    foreach(folder IN LISTS arg_FOLDERS)
        set(dir src/${folder})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    if(arg_ONLY)
        set(kept)
        foreach(file IN LISTS arg_ONLY)
            list(FIND sources ${CMAKE_SOURCE_DIR}/src/${file} found_at)
            if(found_at EQUAL -1)
                message(FATAL_ERROR "${name}: no src/${file} in its folders")
            endif()
            list(APPEND kept ${CMAKE_SOURCE_DIR}/src/${file})
        endforeach()
        set(sources ${kept})
    endif()
    if(NOT sources)
        # A layer whose folders hold no code yet still links as an empty library.
        set(empty ${CMAKE_BINARY_DIR}/generated/${name}_empty.cpp)
        file(WRITE ${empty} "")
        set(sources ${empty})
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PRIVATE ${root})
    telvanor_warnings(${name})
    set_target_properties(${name} PROPERTIES TELVANOR_FOLDERS "${arg_FOLDERS}"
                                             TELVANOR_SEES "${arg_FOLDERS};${arg_USES}")
    set_property(GLOBAL APPEND PROPERTY TELVANOR_LIBRARIES ${name})
endfunction()

# The folder rules hold for linking too: a library links only the layers whose folders it sees
# (its FOLDERS and USES), so that no link gets past the include roots. Called once every layer
# is made; a link past them stops the configuration with the two libraries and the folder.
function(telvanor_check_layers)
    get_property(libraries GLOBAL PROPERTY TELVANOR_LIBRARIES)
    foreach(library IN LISTS libraries)
        get_target_property(sees ${library} TELVANOR_SEES)
        get_target_property(links ${library} LINK_LIBRARIES)
        if(NOT links)
            continue()
        endif()
        foreach(link IN LISTS links)
            if(NOT TARGET ${link} OR NOT link IN_LIST libraries)
                continue()
            endif()
            get_target_property(folders ${link} TELVANOR_FOLDERS)
            foreach(folder IN LISTS folders)
                if(NOT folder IN_LIST sees)
                    message(FATAL_ERROR "${library} links ${link}, whose folder src/${folder} it "
                                        "may not use (docs/game.md, \"Folder order\")")
                endif()
            endforeach()
        endforeach()
    endforeach()
endfunction()

# Executables above every layer (the command, tests, benchmarks, fuzzers) see all of src/.
function(telvanor_sees_everything target)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
endfunction()

# The browser's game, storage and delivery rules (src/web without what needs a browser): the
# browser build's and the native tests' alike.
function(telvanor_web_core)
    telvanor_library(telvanor_web_core FOLDERS web
                     USES platform rules levels core floor cleaner ui services scene analytics
                          render host
                     ONLY web/web_preference_store.cpp web/web_outbox.cpp web/web_sender.cpp
                          web/web_game.cpp)
    target_link_libraries(telvanor_web_core PUBLIC telvanor_analytics telvanor_host)
endfunction()

# An interface library whose include root links just these folders of the system's include
# folder (/usr/include/FOLDER): a cross build (the browser's) sees those headers and no others.
function(telvanor_system_headers name)
    set(root ${CMAKE_BINARY_DIR}/system_headers/${name})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root})
    foreach(folder IN LISTS ARGN)
        if(NOT IS_DIRECTORY /usr/include/${folder})
            message(FATAL_ERROR "no /usr/include/${folder}: scripts/deps installs it")
        endif()
        file(CREATE_LINK /usr/include/${folder} ${root}/${folder} SYMBOLIC)
    endforeach()
    add_library(${name} INTERFACE)
    target_include_directories(${name} SYSTEM INTERFACE ${root})
endfunction()

# The seconds since 1970 of midday UTC on DATE (YYYY-MM-DD), for the time stamps a build
# writes (SOURCE_DATE_EPOCH): the days from the civil calendar, as in Howard Hinnant's
# days_from_civil, for years from 1970.
function(telvanor_epoch_of_date date result)
    if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
        message(FATAL_ERROR "not a date YYYY-MM-DD: '${date}'")
    endif()
    math(EXPR y "${CMAKE_MATCH_1}")
    math(EXPR m "1${CMAKE_MATCH_2} - 100")
    math(EXPR d "1${CMAKE_MATCH_3} - 100")
    if(m LESS_EQUAL 2)
        math(EXPR y "${y} - 1")
        math(EXPR shifted "${m} + 9")
    else()
        math(EXPR shifted "${m} - 3")
    endif()
    math(EXPR era "${y} / 400")
    math(EXPR yoe "${y} - ${era} * 400")
    math(EXPR doy "(153 * ${shifted} + 2) / 5 + ${d} - 1")
    math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
    math(EXPR days "${era} * 146097 + ${doe} - 719468")
    math(EXPR seconds "${days} * 86400 + 43200")
    set(${result} ${seconds} PARENT_SCOPE)
endfunction()
