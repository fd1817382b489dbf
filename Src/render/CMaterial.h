#pragma once
// A level material: seven named texture slots and the parameter block its base texture's name
// links. Geometry refers to a material by its index in the level's named materials. Drawing with
// it (Apply) joins with the renderer.
#include <array>
#include <string>

#include "core/CSceneObject.h"

class CTexture;
struct MaterialParams;

class CMaterial : public CSceneObject {
 public:
  static constexpr int kSlotCount = 7;

  CMaterial();
  ~CMaterial() override;

  // Clears every texture found by name; explicit textures stay.
  bool ReleaseDeviceObjects() override;
  // Finds every slot's texture by name in the scene's map.
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }

  // A given texture is explicit: never resolved or cleared by name. True.
  bool SetTexture(int slot, const std::string& name, CTexture* texture);
  CTexture* GetTexture(int slot) const { return m_slots[slot].texture; }
  const std::string& GetTextureName(int slot) const { return m_slots[slot].name; }
  // Links the block and takes its environment, reflection and paint map names; null unlinks.
  void SetParameters(MaterialParams* parameters);
  MaterialParams* GetParameters() const { return m_parameters; }

 private:
  struct Slot {
    CTexture* texture = nullptr;
    std::string name;
    bool isExplicit = false;
  };

  std::array<Slot, kSlotCount> m_slots;
  MaterialParams* m_parameters = nullptr;
};
