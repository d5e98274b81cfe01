# Cross build for 64-bit Windows with MinGW-w64; the tests run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
# The POSIX thread model: GoogleTest needs std::mutex, which the win32 model of
# this compiler lacks.
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The universal C runtime of Windows 10 and later instead of the toolchain's
# default msvcrt.dll. The compiler's specs name -lmsvcrt, so a copy naming
# -lucrt replaces them.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpspecs OUTPUT_VARIABLE mingw_specs
                COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "-lmsvcrt" "-lucrt" mingw_specs "${mingw_specs}")
file(WRITE ${CMAKE_BINARY_DIR}/ucrt.specs "${mingw_specs}")
set(CMAKE_C_FLAGS_INIT "-D__MSVCRT_VERSION__=0xE00 -D_UCRT")
set(CMAKE_CXX_FLAGS_INIT "-D__MSVCRT_VERSION__=0xE00 -D_UCRT")
# The thread library, built for msvcrt.dll, calls its _setjmp, which the universal
# runtime names setjmp on x86_64 (the same function). Static, so that the .exe
# runs alone; the linker adds no manifest.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static -specs=${CMAKE_BINARY_DIR}/ucrt.specs -Wl,--defsym,_setjmp=setjmp")

# Every test runs its executable through wine, in a prefix of this build's own.
# Of wine's messages only the errors of its memory set-up show, so that a wine
# that fails to start says why.
find_program(WINE NAMES wine64 wine PATHS /usr/lib/wine REQUIRED)
find_program(WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINELOADER=${WINE} WINESERVER=${WINESERVER}
    WINEDEBUG=-all,err+virtual sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
