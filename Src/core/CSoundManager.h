#pragma once
// Plays every sound of the program through OpenAL. Scripts, the game and the vehicles drive it
// with text lines sent to its OnCommand (id -1); the scene finds it under the name "OpenAL" and
// updates it every frame. At most one exists, created by EnableOpenAL and kept to the end.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/CSceneObject.h"

class CSound;

// One OpenAL buffer and where its samples came from.
struct SoundBuffer {
  uint32_t name = 0;
  std::string fileName;
  int32_t frequency = 0;
  int32_t format = 0;
  int32_t useCount = 0;  // rebuilt by every clean
  bool streamed = false;
};

class CSoundManager : public CSceneObject {
 public:
  CSoundManager();
  ~CSoundManager() override;
  CSoundManager(const CSoundManager&) = delete;
  CSoundManager& operator=(const CSoundManager&) = delete;

  // Null until the first EnableOpenAL.
  static CSoundManager* GetInstance();
  // What the script function EnableOpenAL does: the one manager, created with the default
  // device on the first call. A device that fails to open leaves a manager without sound.
  static CSoundManager* Enable();

  // The default device unless named.
  bool OpenDevice(const char* deviceName = nullptr);
  // Takes the device (an ALCdevice*) over, closing it with the manager, and makes a context on
  // it; the attributes are those of alcCreateContext (a loopback device needs its format there).
  // OpenAL's handles stay opaque here so that only the sound files include OpenAL.
  bool AttachDevice(void* device, const int* attributes);

  // Sound survives the loss of the Direct3D device.
  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool InitialUpdate(qorScene* scene, CLevel* level) override;
  bool Update(qorScene* scene) override;
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }
  bool OnCommand(qorScene* scene, int32_t id, void* data) override;

  // True when OpenAL reports no error; otherwise the error is logged and a clean runs at the
  // next update.
  bool CheckAlError();
  bool CheckAlcError();

  // Stopped one-shot sounds go, and then the buffers no sound uses.
  void Clean();

  // The buffer records.
  SoundBuffer* FindBuffer(uint32_t name);
  // The last whole-file (not streamed) buffer filled from this file, or null.
  SoundBuffer* FindFileBuffer(const std::string& fileName);
  SoundBuffer& AddBuffer(const SoundBuffer& record);
  // Deletes the OpenAL buffer and its record.
  void DeleteBuffer(uint32_t name);

  CSound* FindSound(const std::string& name) const;
  const std::map<uint32_t, SoundBuffer>& GetBuffers() const { return m_buffers; }
  const std::unordered_map<std::string, std::unique_ptr<CSound>>& GetSounds() const { return m_sounds; }
  float GetGlobalGain() const { return m_globalGain; }
  // The ALCdevice*.
  void* GetDevice() const { return m_device; }

 private:
  struct Words;

  void RunCommand(const Words& words);
  void OpenSound(const Words& words);
  void SetGain(CSound& sound, const Words& words);
  void SetDistances(CSound& sound, const Words& words);
  void SetGlobalGain(float gain);
  // Source gains from the sound's own, the global gain and its mixer line.
  void ApplyGains(const std::string& name, CSound& sound);
  void CloseSound(const std::string& name);
  void Kill();
  void LogCounts(const char* title);
  void UpdateListener(qorScene* scene);
  void ApplyListenerGain();
  // Volume changes of the mixer reach the sources at once.
  static void OnMixerChange();

  float m_globalGain = 1.0f;
  std::map<uint32_t, SoundBuffer> m_buffers;
  std::unordered_map<std::string, std::unique_ptr<CSound>> m_sounds;
  void* m_device = nullptr;   // ALCdevice*
  void* m_context = nullptr;  // ALCcontext*
  bool m_missingDeviceLogged = false;
  float m_cleanTimer = 0.0f;
};
