# clang 14 with libFuzzer (Debian's clang-14 and libclang-rt-14-dev): every
# unit is instrumented for coverage and checked by AddressSanitizer and
# UndefinedBehaviorSanitizer, halting on the first report; the fuzz targets
# link libFuzzer's main.
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_CXX_FLAGS_INIT
    "-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fsanitize=address,undefined")
