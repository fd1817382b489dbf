#pragma once
// A rate bucket for each source address, for as many sources as a host remembers at once: past
// that, those whose buckets are whole again are forgotten, and if that is not enough, all.
#include <netinet/in.h>

#include <cstddef>
#include <unordered_map>

#include "platform/dplay8/RateBucket.h"

namespace net {

class AddressBuckets {
 public:
  static constexpr size_t kSources = 1024;

  AddressBuckets(uint32_t burst, Clock::duration period) : m_burst(burst), m_period(period) {}

  // The address's bucket; a whole one for an address not remembered.
  RateBucket& For(in_addr_t address, Clock::time_point now);
  // Null for an address not remembered.
  const RateBucket* Find(in_addr_t address) const;
  void Clear() { m_buckets.clear(); }

 private:
  uint32_t m_burst;
  Clock::duration m_period;
  std::unordered_map<in_addr_t, RateBucket> m_buckets;
};

}  // namespace net
