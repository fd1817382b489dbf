/*
 * Keeps the wind's affectors as copies of its own and walks them in list order. AddAffector clones
 * what the caller passes, GetForce lets those of one type add to a running sum, and Update ages
 * each one and erases it once it reports itself expired.
 */
#include "core/CWindField.h"

#include "core/CWindGust.h"
#include "core/CWindVortex.h"
#include "core/qorScene.h"

namespace {

// The type tag alone picks the cast, so it has to match the real class.
std::unique_ptr<CWindAffector> Copy(const CWindAffector& affector) {
  switch (affector.GetType()) {
    case CWindAffector::kGust:
      return std::make_unique<CWindGust>(static_cast<const CWindGust&>(affector));
    case CWindAffector::kVortex:
      return std::make_unique<CWindVortex>(static_cast<const CWindVortex&>(affector));
    default:
      return nullptr;
  }
}

}  // namespace

int32_t CWindField::AddAffector(const CWindAffector* affector) {
  std::unique_ptr<CWindAffector> copy = affector ? Copy(*affector) : nullptr;
  if (!copy) return -1;
  m_affectors.push_back(std::move(copy));
  return static_cast<int32_t>(m_affectors.size() - 1);
}

CWindAffector* CWindField::GetAffector(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_affectors.size()) return nullptr;
  return m_affectors[index].get();
}

void CWindField::RemoveAffector(const CWindAffector* affector) {
  // Matches by address, so it takes the pointer to the stored copy, as GetAffector returns it; the
  // caller's own original matches nothing.
  std::erase_if(m_affectors, [affector](const std::unique_ptr<CWindAffector>& held) { return held.get() == affector; });
}

void CWindField::GetForce(qorScene*, CSceneObject* requester, const Vec3& position, CWindForce& force,
                          int32_t type) const {
  for (const auto& affector : m_affectors)
    if (affector->GetType() == type) affector->AddForce(requester, position, force);
}

void CWindField::Update(qorScene* scene) {
  Vec3 camera = scene->GetMatrix(qorScene::kMatrixCamera).GetTranslation();
  for (size_t i = 0; i < m_affectors.size();) {
    m_affectors[i]->Update(scene);
    // An erase moves the next affector into slot i, so i advances only when nothing was erased.
    if (m_affectors[i]->HasExpired(camera))
      m_affectors.erase(m_affectors.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
}
