# The programs for a web page, built with Debian's emscripten (3.1.6): each
# is an ES module and its .wasm, which the page (web/) creates with the
# functions that console/RawWeb.cpp calls. A read waits for the page
# through Asyncify, so the page needs no threads and no special headers.
# Memory grows as the lists do, up to a fixed maximum; there a failed
# allocation ends the program as it does natively. The stack comes first
# in memory, so that it lies at the same place in every build of a program
# whatever the size of its data (web/watch/Watched.cpp's settleHeap() does
# the same for the free store).
find_program(EMCC emcc REQUIRED)
get_filename_component(emscripten_root ${EMCC} REALPATH)
get_filename_component(emscripten_root ${emscripten_root} DIRECTORY)
include(${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)

set(CMAKE_CXX_FLAGS_INIT -fno-exceptions)
string(JOIN " " CMAKE_EXE_LINKER_FLAGS_INIT
    -sMODULARIZE=1 -sEXPORT_ES6=1 -sENVIRONMENT=web -sASYNCIFY=1 -sFILESYSTEM=0
    -Wl,--stack-first -sTOTAL_STACK=65536 -sINITIAL_MEMORY=1048576 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=268435456)
# The modules run in the page, not on Node: the tests drive a browser.
set(CMAKE_CROSSCOMPILING_EMULATOR "" CACHE FILEPATH "" FORCE)
