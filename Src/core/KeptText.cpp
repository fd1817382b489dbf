#include "core/KeptText.h"

#include <atomic>

namespace {

std::atomic<size_t> g_keptTextBytes{0};

// A map entry's own share of the heap, beside its key and text.
constexpr size_t kEntryBytes = 64;

}  // namespace

size_t KeptText::GetTotal() { return g_keptTextBytes.load(std::memory_order_relaxed); }

size_t KeptText::EntryBytes(size_t keyLength, size_t textLength) { return kEntryBytes + keyLength + textLength; }

void KeptText::Change(size_t before, size_t after) {
  g_keptTextBytes.fetch_add(after - before, std::memory_order_relaxed);
  m_bytes += after - before;
}
