#include "platform/dplay8/AddressBuckets.h"

namespace net {

RateBucket& AddressBuckets::For(in_addr_t address, Clock::time_point now) {
  auto bucket = m_buckets.find(address);
  if (bucket != m_buckets.end()) return bucket->second;
  if (m_buckets.size() >= kSources) {
    std::erase_if(m_buckets, [now](const auto& entry) { return entry.second.IsFull(now); });
    if (m_buckets.size() >= kSources) m_buckets.clear();
  }
  return m_buckets.emplace(address, RateBucket(m_burst, m_period)).first->second;
}

const RateBucket* AddressBuckets::Find(in_addr_t address) const {
  auto bucket = m_buckets.find(address);
  return bucket == m_buckets.end() ? nullptr : &bucket->second;
}

}  // namespace net
