# The hardening Debian's dpkg-buildflags gives a package (hardening=+all), for every native
# build, so that the README's own `cmake --preset release` and a packager's plain cmake give a
# binary that passes `hardening-check` as the Debian package's does: a position-independent
# executable, the stack protector and stack clash protection, the fortified libc functions
# (in the optimised configurations: they need -O), full RELRO and immediate binding, and the
# control-flow protection where the target has it (x86). A flag the compiler does not know
# (another target's) is left out. Flags a packager passes (CXXFLAGS, LDFLAGS) come on top.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "TELVANOR_CXX_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
        add_compile_options(${flag})
    endif()
endforeach()

# The packager's own level of fortification (dpkg-buildflags' -D_FORTIFY_SOURCE=2 in CPPFLAGS,
# which debhelper adds to CXXFLAGS) stands; a second definition would only warn. The
# sanitizers replace the checked functions themselves.
if(NOT TELVANOR_SANITIZE AND NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()

add_link_options(LINKER:-z,relro LINKER:-z,now)
