#pragma once
// The fuzz targets' files live in memory (platform/files/memory_files.h).
#include "platform/files/memory_files.h"

namespace ts::fuzz {
using MemoryFiles = ts::MemoryFiles;
}  // namespace ts::fuzz
