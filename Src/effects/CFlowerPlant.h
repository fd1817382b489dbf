#pragma once
// A small white flower with a yellow centre on a green stem with three leaves. The stem's bend
// and the leaves' places are random, drawn once when the plant is made, so every flower of a
// level has one shape.
#include <functional>

#include "effects/CFlowerMesh.h"

class CFlowerPlant : public CFlowerMesh {
 public:
  static constexpr size_t kLeafCount = 3;
  static constexpr size_t kPetalCount = 7;

  // random gives integers 0..32767, the C runtime's by default.
  explicit CFlowerPlant(const std::function<int()>& random = {});
  bool Create(IDirect3DDevice8* device) override;

  // In mesh order.
  const FlowerPart& GetStem() const { return m_stem; }
  const FlowerPart& GetLeaves() const { return m_leaves; }
  const FlowerPart& GetDisc() const { return m_disc; }
  const FlowerPart& GetPetals() const { return m_petals; }
  // The four parts in one, each part's indices moved past the vertices before it.
  FlowerPart Joined() const;
  // The stem's spine, base to top.
  const Vec3* GetSpine() const { return m_spine; }

 private:
  float Uniform();
  void BuildStem();
  void BuildLeaf();
  void BuildDisc();
  void BuildPetals();

  std::function<int()> m_random;
  Vec3 m_spine[4];
  FlowerPart m_stem;
  FlowerPart m_leaves;
  FlowerPart m_disc;
  FlowerPart m_petals;
};
