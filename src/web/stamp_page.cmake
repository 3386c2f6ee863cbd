# cmake -DPAGE=DIR -DSOURCE=DIR -P stamp_page.cmake: writes DIR/page.js with the sizes of the
# big files the page downloads (its progress bar), then DIR/sw.js with the digest of the
# built page in its cache's name, so every build gets a cache of its own.
set(sizes "")
foreach(file telvanor.wasm telvanor.data)
    file(SIZE ${PAGE}/${file} size)
    string(APPEND sizes "\"${file}\": ${size}, ")
endforeach()
file(READ ${SOURCE}/page.js script)
string(REPLACE "/*@PAGE_SIZES@*/" "${sizes}" script "${script}")
file(WRITE ${PAGE}/page.js.new "${script}")
# Written only when it changed, so an unchanged build keeps its digest and files' times.
file(COPY_FILE ${PAGE}/page.js.new ${PAGE}/page.js ONLY_IF_DIFFERENT)
file(REMOVE ${PAGE}/page.js.new)

# The page's own catalogues (locale/LANG.mo): the worker keeps the player's one with the rest.
file(GLOB locales RELATIVE ${PAGE} ${PAGE}/locale/*.mo)
list(SORT locales)
set(PAGE_LOCALE_FILES "")
foreach(file IN LISTS locales)
    if(PAGE_LOCALE_FILES)
        string(APPEND PAGE_LOCALE_FILES ", ")
    endif()
    string(APPEND PAGE_LOCALE_FILES "\"${file}\"")
endforeach()

# The worker's own source counts too: a changed worker is a new cache, never the old one's.
file(SHA256 ${SOURCE}/sw.js digests)
foreach(file telvanor.js telvanor.wasm telvanor.data page.js page.css index.html
             manifest.webmanifest icon-192.png icon-512.png icon-maskable-192.png
             icon-maskable-512.png sparvel/privacy_policy/privacy_policy.html
             sparvel/privacy_policy/privacy.css ${locales})
    if(EXISTS ${PAGE}/${file})
        file(SHA256 ${PAGE}/${file} digest)
        string(APPEND digests ${digest})
    endif()
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 PAGE_VERSION)
configure_file(${SOURCE}/sw.js ${PAGE}/sw.js @ONLY)
