# cmake -DPAGE=DIR -DSOURCE=sw.js -P stamp_page.cmake: writes DIR/sw.js with the digest of
# the built program in its cache's name, so every build gets a cache of its own.
set(digests "")
foreach(file telvanor.js telvanor.wasm telvanor.data page.js index.html manifest.webmanifest
             icon-192.png icon-512.png)
    if(EXISTS ${PAGE}/${file})
        file(SHA256 ${PAGE}/${file} digest)
        string(APPEND digests ${digest})
    endif()
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 PAGE_VERSION)
configure_file(${SOURCE} ${PAGE}/sw.js @ONLY)
