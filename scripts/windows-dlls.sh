# Sourced by the Windows scripts: where the DLLs of the Windows build live on
# this machine, the Qt kit for MinGW-w64 (unpacked into /opt, where it expects
# to be) and Debian's MinGW-w64 runtime (posix threads).
qt=/opt/qt6-mingw
dll_dirs="$qt/bin $(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)") /usr/x86_64-w64-mingw32/lib"
