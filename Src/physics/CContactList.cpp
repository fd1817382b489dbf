/*
 * Reduces the contacts of a pair to a bounded set before they reach the solver. Add tries to
 * merge, then to append, then to replace, and stamps new entries with the swap flag in force at
 * that moment. SetSwap must therefore come before the Add it is meant for; CreateJoints reads the
 * stamp later.
 */
#include "physics/CContactList.h"

#include <algorithm>

CContactList::CContactList(dWorldID world, dJointGroupID group, int32_t maxContacts, dReal mergeRadius)
    : m_group(group), m_maxContacts(maxContacts), m_mergeRadius(mergeRadius), m_world(world) {}

CContactList::~CContactList() = default;

void CContactList::Add(const dContact& contact) {
  const dContactGeom& added = contact.geom;
  for (Entry& entry : m_entries) {
    dContactGeom& held = entry.contact.geom;
    dReal distance2 = 0;
    for (int i = 0; i < 3; ++i) distance2 += (held.pos[i] - added.pos[i]) * (held.pos[i] - added.pos[i]);
    if (distance2 > m_mergeRadius * m_mergeRadius) continue;
    for (int i = 0; i < 3; ++i) {
      held.pos[i] = (held.pos[i] + added.pos[i]) * 0.5;
      held.normal[i] = (held.normal[i] + added.normal[i]) * 0.5;
    }
    dReal smaller = std::min(held.depth, added.depth);
    dReal larger = std::max(held.depth, added.depth);
    // The result leans towards the shallower contact: depths 0.02 and 0.04 give 0.014 + 0.012 =
    // 0.026.
    held.depth = 0.7 * smaller + 0.3 * larger;
    return;
  }
  if (m_entries.size() < static_cast<size_t>(std::max(m_maxContacts, 0))) {
    m_entries.push_back({contact, m_swap});
    return;
  }
  // Set even when the new contact is then dropped as the shallowest. With a maximum of zero the
  // search returns end().
  m_cut = true;
  auto shallowest = std::min_element(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
    return a.contact.geom.depth < b.contact.geom.depth;
  });
  if (shallowest != m_entries.end() && shallowest->contact.geom.depth < added.depth) *shallowest = {contact, m_swap};
}

void CContactList::CreateJoints(dBodyID first, dBodyID second) {
  if (!first && !second) return;
  for (const Entry& entry : m_entries) {
    dJointID joint = dJointCreateContact(m_world, m_group, &entry.contact);
    if (entry.swap) {
      dJointAttach(joint, second, first);
    } else {
      dJointAttach(joint, first, second);
    }
  }
}
