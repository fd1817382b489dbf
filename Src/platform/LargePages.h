#pragma once
// Memory for large tables probed at random: in pages of 2 MB where the system grants them, since
// with small pages nearly every probe would also miss the address cache.
#include <cstddef>

// Aligned to and rounded up to whole large pages; null when there is not that much memory.
void* AllocateLargePages(size_t bytes);
void FreeLargePages(void* memory);
