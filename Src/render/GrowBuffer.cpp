/*
 * Stores small values back to back in growing cells and joins them into one block on demand.
 */
#include "render/GrowBuffer.h"

#include <cstring>

GrowBuffer::GrowBuffer() { m_cells.push_back({std::make_unique_for_overwrite<uint8_t[]>(kFirstCellBytes), 0, kFirstCellBytes}); }

void GrowBuffer::Append(const void* value, size_t size) {
  Cell* cell = &m_cells.back();
  // With 4094 of 4096 bytes used, a 4-byte value opens a cell of 8192; the 2 bytes left over are
  // not counted as used, so Collapse leaves no gap.
  if (cell->used + size > cell->capacity) {
    size_t capacity = cell->capacity * 2;
    m_cells.push_back({std::make_unique_for_overwrite<uint8_t[]>(capacity), 0, capacity});
    cell = &m_cells.back();
  }
  std::memcpy(cell->storage.get() + cell->used, value, size);
  cell->used += size;
}

size_t GrowBuffer::GetUsedBytes() const {
  size_t used = 0;
  for (const Cell& cell : m_cells) used += cell.used;
  return used;
}

uint8_t* GrowBuffer::Collapse() {
  // The previous block is freed first, so a pointer from an earlier call is dead from here on,
  // even when the array is empty.
  m_collapsed.reset();
  size_t used = GetUsedBytes();
  if (used == 0) return nullptr;
  m_collapsed = std::make_unique_for_overwrite<uint8_t[]>(used);
  uint8_t* out = m_collapsed.get();
  for (const Cell& cell : m_cells) {
    std::memcpy(out, cell.storage.get(), cell.used);
    out += cell.used;
  }
  return m_collapsed.get();
}
