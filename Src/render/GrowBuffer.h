#pragma once
// An append-only array of 16- and 32-bit words in cells that never move: each new cell doubles
// the last one's capacity, and a value never straddles two cells. Collapsing copies everything
// once into one block, which the array keeps until it collapses again or is destroyed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class GrowBuffer {
 public:
  GrowBuffer();

  // Both throw std::bad_alloc when memory runs out.
  void Append16(uint16_t value) { Append(&value, sizeof value); }
  void Append32(uint32_t value) { Append(&value, sizeof value); }

  size_t GetUsedBytes() const;
  // The whole content in one block; null when empty. Throws std::bad_alloc.
  uint8_t* Collapse();

 private:
  struct Cell {
    std::unique_ptr<uint8_t[]> storage;
    size_t used = 0;
    size_t capacity = 0;
  };
  static constexpr size_t kFirstCellBytes = 4096;

  void Append(const void* value, size_t size);

  std::vector<Cell> m_cells;
  std::unique_ptr<uint8_t[]> m_collapsed;
};
