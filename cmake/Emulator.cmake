# Tests that start built programs themselves (scripts, popen, fork and exec)
# start them through the emulator of a cross build. QV_EMULATOR is empty for
# a native build and a command prefix such as "qemu-arm -L /" otherwise; C++
# tests get it compiled in, and CTest puts it in every test's environment as
# $QV_EMULATOR for the scripts.
string(JOIN " " QV_EMULATOR ${CMAKE_CROSSCOMPILING_EMULATOR})
file(WRITE ${CMAKE_BINARY_DIR}/emulator-environment.cmake "set(ENV{QV_EMULATOR} \"${QV_EMULATOR}\")\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/emulator-environment.cmake)
