#pragma once
// A level material: seven named texture slots and the parameter block its base texture's name
// links. Geometry refers to a material by its index in the level's named materials.
#include <array>
#include <string>

#include "core/CSceneObject.h"
#include "platform/d3d8/d3d8.h"

class CTexture;
struct MaterialParams;

class CMaterial : public CSceneObject {
 public:
  static constexpr int kSlotCount = 7;
  enum Slot : int { kBaseSlot = 0, kNormalSlot = 2, kSecondSlot = 3, kEnvironmentSlot = 4, kReflectionSlot = 5, kPaintSlot = 6 };
  // Apply modes: plain texturing, and texturing with dot-product-3 bump mapping when a normal map
  // is present.
  enum Mode : int { kModePlain = 0, kModeBump = 1 };

  CMaterial();
  ~CMaterial() override;

  // Clears every texture found by name; explicit textures stay.
  bool ReleaseDeviceObjects() override;
  // Finds every slot's texture by name in the scene's map.
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }

  // A given texture is explicit: never resolved or cleared by name. False for a slot outside
  // 0..6, which changes nothing.
  bool SetTexture(int slot, const std::string& name, CTexture* texture);
  // Null, and an empty name, for a slot outside 0..6.
  CTexture* GetTexture(int slot) const;
  const std::string& GetTextureName(int slot) const;
  // Links the block and takes its environment, reflection and paint map names; null unlinks.
  void SetParameters(MaterialParams* parameters);
  MaterialParams* GetParameters() const { return m_parameters; }

  // Sets the device's material, specular and texture stages for drawing with this material. A
  // paint selector of 1 draws the paint map in place of the base texture when there is no bump
  // mapping. True.
  bool Apply(IDirect3DDevice8* device, int32_t mode, bool noBump, int32_t paint);

 private:
  struct TextureSlot {
    CTexture* texture = nullptr;
    std::string name;
    bool isExplicit = false;
  };

  void BindBaseTexture(IDirect3DDevice8* device, bool bump, int32_t paint);
  void ApplyPlainStages(IDirect3DDevice8* device, DWORD bias, DWORD maxLevel);
  void ApplyBumpStages(IDirect3DDevice8* device, DWORD bias, DWORD maxLevel, bool bump);

  std::array<TextureSlot, kSlotCount> m_slots;
  MaterialParams* m_parameters = nullptr;
};
