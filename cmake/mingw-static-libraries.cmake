# Read after each project() of the Windows cross build: Windows' platform
# files set the library suffixes when project() runs, after the toolchain
# file, and put ".dll.a" first, which would make the programs need the DLL
# of zlib. Static libraries only.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
