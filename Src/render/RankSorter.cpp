/*
 * Sorts indices by key one byte at a time, lowest byte first. Sort fits the ranks to the key
 * count, counts all four bytes in one sweep, stops if the present ranks already order the keys,
 * and otherwise scatters the ranks between two buffers that swap roles. The ranks left behind are
 * the starting order of the next call.
 */
#include "render/RankSorter.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <numeric>
#include <utility>

namespace {
uint32_t byteOf(uint32_t key, int byte) { return (key >> (8 * byte)) & 0xFF; }
}  // namespace

bool RankSorter::ResetRanks(uint32_t count) {
  if (count > m_capacity) {
    m_ranks.reset(new (std::nothrow) uint32_t[count]);
    m_scratch.reset(new (std::nothrow) uint32_t[count]);
    if (!m_ranks || !m_scratch) {
      m_ranks.reset();
      m_scratch.reset();
      m_capacity = m_count = 0;
      return false;
    }
    m_capacity = count;
  }
  std::iota(m_ranks.get(), m_ranks.get() + count, 0u);
  m_count = count;
  return true;
}

bool RankSorter::IsSorted(const uint32_t* keys, bool isSigned) const {
  for (uint32_t i = 1; i < m_count; ++i) {
    uint32_t previous = keys[m_ranks[i - 1]], current = keys[m_ranks[i]];
    bool descending = isSigned ? static_cast<int32_t>(current) < static_cast<int32_t>(previous) : current < previous;
    if (descending) return false;
  }
  return true;
}

// The counts do not depend on the order of the ranks, so one sweep serves all four passes.
void RankSorter::Count(const uint32_t* keys) {
  for (auto& pass : m_histogram) std::fill(std::begin(pass), std::end(pass), 0u);
  for (uint32_t i = 0; i < m_count; ++i)
    for (int byte = 0; byte < 4; ++byte) ++m_histogram[byte][byteOf(keys[i], byte)];
}

void RankSorter::BuildOffsets(int byte, bool negativesFirst) {
  const uint32_t* counts = m_histogram[byte];
  if (!negativesFirst) {
    m_offsets[0] = 0;
    for (int value = 1; value < 256; ++value) m_offsets[value] = m_offsets[value - 1] + counts[value - 1];
    return;
  }
  // In the top byte of a signed key, 128 to 255 mean negative, so they take the first places and 0
  // follows 255.
  m_offsets[128] = 0;
  for (int value = 129; value < 256; ++value) m_offsets[value] = m_offsets[value - 1] + counts[value - 1];
  m_offsets[0] = m_offsets[255] + counts[255];
  for (int value = 1; value < 128; ++value) m_offsets[value] = m_offsets[value - 1] + counts[value - 1];
}

bool RankSorter::Sort(const uint32_t* keys, uint32_t count, bool isSigned) {
  // Ranks of a list of another length index the wrong keys: start afresh.
  if (count != m_count && !ResetRanks(count)) return false;
  if (count == 0) return true;
  Count(keys);
  if (IsSorted(keys, isSigned)) return true;
  for (int byte = 0; byte < 4; ++byte) {
    // When all keys share this byte the pass would change nothing; keys below 256 need one pass at
    // most.
    if (m_histogram[byte][byteOf(keys[0], byte)] == count) continue;
    BuildOffsets(byte, isSigned && byte == 3);
    // Reading in rank order keeps keys with equal bytes in their earlier order, on which later
    // bytes and chained sorts rely.
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t rank = m_ranks[i];
      m_scratch[m_offsets[byteOf(keys[rank], byte)]++] = rank;
    }
    std::swap(m_ranks, m_scratch);
  }
  return true;
}
