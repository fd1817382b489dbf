#pragma once
// What scripts keep in the engine through objects (names, properties, bone and constraint
// entries), in bytes: one count for the process, to which each holder adds its share. A share
// follows its holder through copies and destruction.
#include <cstddef>

class KeptText {
 public:
  KeptText() = default;
  KeptText(const KeptText& other) { Change(0, other.m_bytes); }
  KeptText& operator=(const KeptText& other) {
    Change(m_bytes, other.m_bytes);
    return *this;
  }
  ~KeptText() { Change(m_bytes, 0); }
  // This share goes from `before` bytes of something to `after`.
  void Change(size_t before, size_t after);
  void Clear() { Change(m_bytes, 0); }

  static size_t GetTotal();
  // What an entry of that key and text adds: a map or list entry's own share of the heap too.
  static size_t EntryBytes(size_t keyLength, size_t textLength);

 private:
  size_t m_bytes = 0;
};
