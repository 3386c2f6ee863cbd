# Helpers shared by every target of the project.

# Warnings are errors only when TELVANOR_WERROR is on, as the presets have it: a packager's
# plain build with other flags or another compiler is not stopped by a new warning.
function(telvanor_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                             -Woverloaded-virtual -Wimplicit-fallthrough)
    if(TELVANOR_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# A static library made of every .cpp under the given source folders, except main.cpp.
function(telvanor_library name)
    set(sources)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    if(NOT sources)
        # A layer whose folders hold no code yet still links as an empty library.
        set(empty ${CMAKE_BINARY_DIR}/generated/${name}_empty.cpp)
        file(WRITE ${empty} "")
        set(sources ${empty})
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    telvanor_warnings(${name})
endfunction()
