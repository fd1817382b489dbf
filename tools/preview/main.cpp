// preview <run directory> <output directory>: renders the generated models through the
// engine's own off-screen device, as the game draws them, into two pictures: "figures.png",
// the twelve figures idle, in mid-attack and dying, and "arena.png", the arena with the board
// and the 32 figures in their start position from the game's opening camera.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Encoders.h"
#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "core/qorScene.h"
#include "models/Figures.h"
#include "platform/d3d8/D3D8Extensions.h"
#include "platform/d3d8/WindowedParameters.h"
#include "render/CPMTemplate.h"

namespace {

constexpr float kPi = 3.14159265f;

class Stage {
 public:
  Stage(int width, int height) : m_width(width), m_height(height) {}
  ~Stage() {
    m_objects.clear();
    m_scene.reset();
  }

  bool Open() {
    m_scene = std::make_unique<qorScene>();
    if (!m_scene->LoadEmptyLevel("preview") || !m_scene->SwitchLevel("preview")) return false;
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d3d) return false;
    bool created = m_scene->CreateDevice(d3d, WindowedParameters(UINT(m_width), UINT(m_height)), 0,
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING);
    d3d->Release();
    return created && m_scene->CreateDeviceObjectsAll();
  }

  // The model's template, loaded once with its materials; null when it is missing.
  CPMTemplate* Model(const std::string& name) {
    CPMTemplate* model = m_scene->LoadTemplate(name, m_scene->GetLevel(), 0, true, false);
    if (!model) return nullptr;
    m_scene->GetLevel()->ProcessPendingObjects(m_scene.get());
    // The model's materials find their textures when the level's device objects are made.
    m_scene->CreateDeviceObjectsAll();
    return model;
  }

  CTemplateObject* Place(CPMTemplate* model, const Vec3& at, float yaw) {
    m_objects.push_back(std::make_unique<CTemplateObject>());
    CTemplateObject* object = m_objects.back().get();
    object->SetTemplate(model);
    object->EnableClipDistance(false);
    Matrix4 turn, move;
    turn.RotationY(yaw);
    move.Translation(at);
    object->SetLocalMatrix(turn * move);
    object->CreateDeviceObjects(m_scene->GetDevice(), m_scene.get());
    return object;
  }
  void Clear() { m_objects.clear(); }

  // Draws every placed object from the eye and reads the picture back.
  contentgen::Image Shoot(const Vec3& eye, const Vec3& target, float fov, D3DCOLOR background) {
    IDirect3DDevice8* device = m_scene->GetDevice();
    m_scene->SetFOVAndClipPlanes(fov, 10, 10000);
    m_scene->LookAt(eye, target, 0);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0);
    for (auto& object : m_objects) object->Render(device, m_scene.get());
    IDirect3DSurface8* back = nullptr;
    std::vector<D3DCOLOR> pixels;
    if (device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back) == D3D_OK) {
      d3d8::ReadSurface(back, &pixels);
      back->Release();
    }
    contentgen::Image image(m_width, m_height);
    for (int y = 0; y < m_height && !pixels.empty(); ++y)
      for (int x = 0; x < m_width; ++x) {
        D3DCOLOR c = pixels[size_t(y) * size_t(m_width) + size_t(x)];
        image.At(x, y) = {float((c >> 16) & 255) / 255, float((c >> 8) & 255) / 255, float(c & 255) / 255, 1};
      }
    return image;
  }

 private:
  int m_width, m_height;
  std::unique_ptr<qorScene> m_scene;
  std::vector<std::unique_ptr<CTemplateObject>> m_objects;
};

bool save(const contentgen::Image& image, const std::filesystem::path& path) {
  std::string bytes = contentgen::EncodePng(image);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// A frame of the named animation (its share of the way through), or the rest pose when the
// model has no such animation. Figures draw their animated vertices, not the static buffers.
void pose(CTemplateObject* object, CPMTemplate* model, const char* animation, float share) {
  int32_t index = model->FindAnimation(animation);
  if (index < 0) return;
  int32_t frame = int32_t(share * float(model->GetNumFrames(index) - 1));
  model->SetUseStaticBuffers(false);
  object->SetAnimation(index);
  object->SetFrame(float(frame));
  model->ApplyAnimationFrame(*model->GetAnimation(index), frame, object);
}

// Three rows (idle, mid-attack, dying), one column per figure, White's and Black's in turn.
bool figureSheet(const std::filesystem::path& out) {
  constexpr int cell = 200, height = 260;
  Stage stage(cell, height);
  if (!stage.Open()) return false;
  const auto& kinds = contentgen::FigureKinds();
  contentgen::Image sheet(cell * int(kinds.size()), height * 3);
  const struct {
    const char* animation;
    float share;
  } rows[] = {{"idle", 0}, {"attack", 0.5f}, {"die", 0.7f}};
  for (size_t column = 0; column < kinds.size(); ++column) {
    CPMTemplate* model = stage.Model(std::string("models\\") + kinds[column].model);
    if (!model) {
      std::fprintf(stderr, "preview: no model %s\n", kinds[column].model);
      return false;
    }
    for (int row = 0; row < 3; ++row) {
      stage.Clear();
      pose(stage.Place(model, Vec3(), 0), model, rows[row].animation, rows[row].share);
      contentgen::Image shot = stage.Shoot(Vec3(110, 120, 255), Vec3(0, 52, -25), 34, 0xFF5E6670);
      shot.DrawOnto(sheet, int(column) * cell, row * height);
    }
  }
  return save(sheet, out / "figures.png");
}

// The arena, its backdrop and the board (the board alone while there is no arena) with both
// sides set up, seen as the game opens: from behind White, 1000 units from the board's centre,
// 30 degrees up.
bool arenaView(const std::filesystem::path& out) {
  Stage stage(1024, 768);
  if (!stage.Open()) return false;
  for (const char* scenery : {"models\\sands", "models\\sands_backdrop", "models\\board"})
    if (CPMTemplate* model = stage.Model(scenery)) stage.Place(model, Vec3(), 0);
  // The back rank from a to h, and each kind's White and Black model.
  const char* back[8] = {"rook", "knight", "bishop", "queen", "king", "bishop", "knight", "rook"};
  auto modelOf = [](const std::string& kind, int side) {
    const char* kinds[] = {"pawn", "rook", "knight", "bishop", "queen", "king"};
    const char* models[2][6] = {{"pawn", "dwarf", "pegasus", "elf", "queen", "king"},
                                {"skeleton", "golem", "werewolf", "vampire", "witch", "necromancer"}};
    for (int i = 0; i < 6; ++i)
      if (kind == kinds[i]) return std::string("models\\") + models[side][i];
    return std::string();
  };
  for (int side = 0; side < 2; ++side)
    for (int file = 0; file < 8; ++file) {
      float x = -800 + (float(file) + 0.5f) * 100, yaw = side == 0 ? 0 : kPi;
      float backRank = side == 0 ? 50 : 750, pawnRank = side == 0 ? 150 : 650;
      if (CPMTemplate* model = stage.Model(modelOf(back[file], side))) stage.Place(model, Vec3(x, 0, backRank), yaw);
      if (CPMTemplate* model = stage.Model(modelOf("pawn", side))) stage.Place(model, Vec3(x, 0, pawnRank), yaw);
    }
  float pitch = 209 * 0.0025f;
  Vec3 centre(-400, 10, 400);
  Vec3 eye = centre + Vec3(0, 1000 * std::sin(pitch), -1000 * std::cos(pitch));
  return save(stage.Shoot(eye, centre, 70, 0xFF8CA8C8), out / "arena.png");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: preview <run directory> <output directory>\n");
    return 2;
  }
  std::error_code error;
  std::filesystem::path out = std::filesystem::absolute(argv[2]);
  std::filesystem::create_directories(out, error);
  std::filesystem::current_path(argv[1], error);
  if (error) {
    std::fprintf(stderr, "preview: %s: %s\n", argv[1], error.message().c_str());
    return 2;
  }
  bool ok = figureSheet(out) && arenaView(out);
  if (ok) std::printf("preview: wrote %s and %s\n", (out / "figures.png").c_str(), (out / "arena.png").c_str());
  return ok ? 0 : 1;
}
