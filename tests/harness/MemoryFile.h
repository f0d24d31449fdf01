#pragma once

#include <cstddef>
#include <cstdio>

// Bytes in memory as a file open for reading, for the readers that take a
// FILE. fmemopen refuses an empty buffer; /dev/null is the same empty file.
inline std::FILE *OpenMemoryFile(const void *bytes, std::size_t size) {
    if (size == 0)
        return std::fopen("/dev/null", "r");
    return fmemopen(const_cast<void *>(bytes), size, "r");
}
