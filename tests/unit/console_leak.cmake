# Builds console_leak, which includes the console's Raw.h as a program
# would, and fails unless that build fails for want of Raw.h.
# usage: cmake -DBUILD=<build dir> -DCONFIG=<config> -P console_leak.cmake
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target console_leak --config ${CONFIG}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "a program that includes Raw.h compiled")
elseif(NOT output MATCHES "Raw\\.h")
    message(FATAL_ERROR "console_leak failed to build, but not for want of Raw.h:\n${output}")
endif()
message(STATUS "a program that includes Raw.h does not compile")
