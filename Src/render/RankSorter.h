#pragma once
// A radix sort of 32-bit keys that moves no keys: it produces ranks, the indices of the keys in
// ascending order. Ranks carry over from one sort of the same number of keys to the next, so a
// chain of sorts is one stable sort on several keys, the last sorted key first.
#include <cstdint>
#include <memory>

class RankSorter {
 public:
  // False when memory runs out; the ranks are then reset.
  bool Sort(const uint32_t* keys, uint32_t count, bool isSigned);
  // The key indices in sorted order.
  const uint32_t* GetRanks() const { return m_ranks.get(); }

 private:
  bool ResetRanks(uint32_t count);
  bool IsSorted(const uint32_t* keys, bool isSigned) const;
  void Count(const uint32_t* keys);
  void BuildOffsets(int byte, bool negativesFirst);

  uint32_t m_histogram[4][256];
  uint32_t m_offsets[256];
  std::unique_ptr<uint32_t[]> m_ranks;
  std::unique_ptr<uint32_t[]> m_scratch;
  uint32_t m_capacity = 0;
  uint32_t m_count = 0;
};
