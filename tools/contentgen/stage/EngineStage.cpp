/*
 * Runs an engine scene on an off-screen device and takes pictures of models placed in it. Open
 * must succeed first, since the other steps use its scene, level and device. Model loads a
 * template, Place makes an object from it that the stage owns, Pose picks its animation frame, and
 * Shoot draws the placed objects and reads the back buffer.
 */
#include "stage/EngineStage.h"

#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "core/OffscreenDevice.h"
#include "core/qorScene.h"
#include "platform/d3d8/D3D8Extensions.h"
#include "render/CPMTemplate.h"

namespace contentgen {

namespace {

constexpr char kLevelName[] = "stage";

}  // namespace

Image BackBufferPicture(IDirect3DDevice8* device, int width, int height) {
  IDirect3DSurface8* back = nullptr;
  std::vector<D3DCOLOR> pixels;
  if (device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back) == D3D_OK) {
    d3d8::ReadSurface(back, &pixels);
    back->Release();
  }
  Image image(width, height);
  // When the surface could not be read, pixels stays empty and the image is returned as it was
  // made. Otherwise the rows are taken as exactly width pixels long, so width and height must be
  // those of the back buffer.
  for (int y = 0; y < height && !pixels.empty(); ++y)
    for (int x = 0; x < width; ++x) {
      D3DCOLOR c = pixels[size_t(y) * size_t(width) + size_t(x)];
      image.At(x, y) = {float((c >> 16) & 255) / 255, float((c >> 8) & 255) / 255, float(c & 255) / 255, 1};
    }
  return image;
}

EngineStage::EngineStage(int width, int height) : m_width(width), m_height(height) {}

EngineStage::~EngineStage() {
  StopHold whole;  // a stop waits for the scene's last writes, then puts the run directory back
  // The objects were given the scene and its device in Place, so they go before the scene does.
  m_objects.clear();
  m_scene.reset();
}

bool EngineStage::Open() {
  m_scene = std::make_unique<qorScene>();
  if (!m_scene->LoadEmptyLevel(kLevelName) || !m_scene->SwitchLevel(kLevelName)) return false;
  return CreateOffscreenDevice(*m_scene, UINT(m_width), UINT(m_height)) && m_scene->CreateDeviceObjectsAll();
}

CPMTemplate* EngineStage::Model(const std::string& name) {
  CPMTemplate* model = m_scene->LoadTemplate(name, m_scene->GetLevel(), 0, true, false);
  if (!model) return nullptr;
  m_scene->GetLevel()->ProcessPendingObjects(m_scene.get());
  // The model's materials find their textures when the level's device objects are made.
  m_scene->CreateDeviceObjectsAll();
  return model;
}

CTemplateObject* EngineStage::Place(CPMTemplate* model, const Vec3& at, float yaw) {
  m_objects.push_back(std::make_unique<CTemplateObject>());
  CTemplateObject* object = m_objects.back().get();
  object->SetTemplate(model);
  object->EnableClipDistance(false);
  Stand(object, at, yaw);
  object->CreateDeviceObjects(m_scene->GetDevice(), m_scene.get());
  return object;
}

void EngineStage::Stand(CTemplateObject* object, const Vec3& at, float yaw) {
  Matrix4 turn, move;
  turn.RotationY(yaw);
  move.Translation(at);
  // The turn comes first, about the model's own origin; the other order would swing the object
  // round the world's origin.
  object->SetLocalMatrix(turn * move);
}

// Pointers returned by Place dangle after this, while the loaded templates stay usable.
void EngineStage::Clear() { m_objects.clear(); }

void EngineStage::Pose(CTemplateObject* object, const char* animation, float share) {
  CPMTemplate* model = object->GetTemplate();
  int32_t index = model->FindAnimation(animation);
  if (index < 0) return;
  // Frames count from 0, so a share of 1 gives the last one; for 21 frames, 0.5 gives frame 10.
  // Fractions are cut off, and share should stay within 0 to 1.
  int32_t frame = int32_t(share * float(model->GetNumFrames(index) - 1));
  // A posed figure draws its animated vertices, not the template's static buffers.
  model->SetUseStaticBuffers(false);
  object->SetAnimation(index);
  object->SetFrame(float(frame));
  model->ApplyAnimationFrame(*model->GetAnimation(index), frame, object);
}

Image EngineStage::Shoot(const Vec3& eye, const Vec3& target, float fov, D3DCOLOR background) {
  IDirect3DDevice8* device = m_scene->GetDevice();
  m_scene->SetFOVAndClipPlanes(fov, 10, 10000);
  m_scene->LookAt(eye, target, 0);
  // Colour and depth are both reset, so nothing of an earlier shot shows through or hides the new
  // one.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0);
  for (auto& object : m_objects) object->Render(device, m_scene.get());
  return BackBufferPicture(device, m_width, m_height);
}

}  // namespace contentgen
