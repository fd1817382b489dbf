#pragma once
// The contacts of one pair of bodies for one physics step. Contacts closer than the merge
// radius become one, and the list keeps the deepest of them up to its maximum; the step turns
// the list into contact joints.
#include <ode/ode.h>

#include <cstdint>
#include <vector>

class CContactList {
 public:
  struct Entry {
    dContact contact;
    // Attach the joint to the two bodies in reverse order.
    uint8_t swap;
  };

  CContactList(dWorldID world, dJointGroupID group, int32_t maxContacts = 10, dReal mergeRadius = 0.01);
  virtual ~CContactList();

  // A full list takes a contact only in place of a shallower one.
  void Add(const dContact& contact);
  // One contact joint per entry between first and second (either may be null: the static world).
  void CreateJoints(dBodyID first, dBodyID second);

  void SetSwap(bool swap) { m_swap = swap ? 1 : 0; }
  const std::vector<Entry>& GetEntries() const { return m_entries; }
  size_t GetCount() const { return m_entries.size(); }
  int32_t GetMaxContacts() const { return m_maxContacts; }
  // A contact was left out, or put out, for want of room.
  bool IsCut() const { return m_cut; }

 private:
  std::vector<Entry> m_entries;
  uint8_t m_swap = 0;
  dJointGroupID m_group;
  int32_t m_maxContacts;
  dReal m_mergeRadius;
  dWorldID m_world;
  bool m_cut = false;
};
