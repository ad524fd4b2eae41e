#pragma once

#include <string>
#include <string_view>

namespace dustora::fileinfo {

// What a file's own bytes make it, for the files whose name says nothing:
// the programs and shared libraries of Linux, known by their ELF header.
enum class BinaryKind { none, program, library };

// Reads the header of the regular file at `path` (through the reader that
// opens only regular files, never waiting on a pipe or device). An ELF
// executable, or a position-independent one that names its loader, is a
// program; any other ELF shared object a library.
BinaryKind binary_kind(const std::string& path);

// True for the name of a shared library: "NAME.so" or a versioned
// "NAME.so.6", "NAME.so.1.2.3".
bool is_shared_library_name(std::string_view name);

}  // namespace dustora::fileinfo
