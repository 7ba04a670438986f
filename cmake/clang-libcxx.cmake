# clang with LLVM's libc++ in place of libstdc++ (Debian's clang-14,
# libc++-14-dev and libc++abi-14-dev), so that the code depends on no detail
# of libstdc++, as on macOS or a BSD.
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -stdlib=libc++)
