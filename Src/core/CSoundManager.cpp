/*
 * Runs the OpenAL side of sound: it owns the device and context, a table of named sounds and a
 * table of buffer records keyed by OpenAL buffer name. Text lines enter through OnCommand, are
 * split into words and dispatched by RunCommand, which opens sounds or sets the sources of ones
 * already open. Update places the listener at the camera, drops idle sounds and buffers at
 * intervals and lets streams refill. Gains combine the sound's own values, the global gain and the
 * mixer, whose changes arrive through a static callback. Sources must let go of their buffers
 * before these are deleted, so sounds are closed first throughout.
 */
#include "core/CSoundManager.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstring>

#include "core/CConsole.h"
#include "core/CSound.h"
#include "core/StringUtil.h"
#include "platform/crt/CrtString.h"
#include "platform/mixer/Mixer.h"
#include "core/qorScene.h"

namespace {
// Set by the constructor and cleared by the destructor; the static mixer callback has no other way
// to reach the manager.
CSoundManager* instance = nullptr;

constexpr int kMaxWords = 5;
constexpr float kCleanInterval = 3.0f;
// The music channel, the one the mixer's CD line turns.
constexpr const char* kCDChannel = "CDMUSIC";

CConsole* console() {
  qorScene* scene = qorScene::GetInstance();
  return scene ? scene->GetConsole() : nullptr;
}

// A prefix test that minds upper and lower case: "CDMUSIC2" is on the line, "cdmusic" is not.
bool onCDLine(const std::string& soundName) { return soundName.compare(0, std::strlen(kCDChannel), kCDChannel) == 0; }

float lineGain(const std::string& soundName) { return onCDLine(soundName) ? mixer::CDGain() : 1.0f; }

float number(const std::string& word) { return static_cast<float>(crt::atof(word.c_str())); }

// A failing OpenAL call without a context has no text to give.
const char* errorText(const char* text) { return text ? text : "(no context)"; }

ALCdevice* alcDevice(void* handle) { return static_cast<ALCdevice*>(handle); }
ALCcontext* alcContext(void* handle) { return static_cast<ALCcontext*>(handle); }
}  // namespace

// The command word and its four arguments; missing ones are empty.
struct CSoundManager::Words {
  std::string word[kMaxWords];

  explicit Words(const char* line) {
    // The loop below has no bound of its own and relies on CommandWords returning at most
    // kMaxWords words.
    const std::vector<std::string> found = CommandWords(line, kMaxWords);
    for (size_t i = 0; i < found.size(); ++i) word[i] = found[i];
  }
  // Command words match in either case, so "play" and "PLAY" both mean Play.
  bool Is(const char* command) const { return crt::stricmp(word[0].c_str(), command) == 0; }
};

CSoundManager::CSoundManager() {
  instance = this;
  mixer::SetVolumeObserver(&CSoundManager::OnMixerChange);
}

// Kill needs the context still current to delete sources and buffers. A context must not be
// current when it is destroyed, and a device closes only after its contexts are gone, which fixes
// the order of the rest.
CSoundManager::~CSoundManager() {
  Kill();
  alcMakeContextCurrent(nullptr);
  if (m_context) alcDestroyContext(alcContext(m_context));
  if (m_device) alcCloseDevice(alcDevice(m_device));
  if (instance == this) {
    instance = nullptr;
    mixer::SetVolumeObserver(nullptr);
  }
}

CSoundManager* CSoundManager::GetInstance() { return instance; }

CSoundManager* CSoundManager::Enable() {
  // The constructor stores the instance itself, so a device that fails to open still leaves a
  // manager to return.
  if (!instance) (new CSoundManager)->OpenDevice();
  return instance;
}

bool CSoundManager::OpenDevice(const char* deviceName) {
  ALCdevice* device = alcOpenDevice(deviceName);
  if (!device) {
    // Said once: the game goes on without sound, and every later try would only repeat it.
    if (!m_missingDeviceLogged) LogMessage(console(), "Default sound device not present");
    m_missingDeviceLogged = true;
    return false;
  }
  return AttachDevice(device, nullptr);
}

bool CSoundManager::AttachDevice(void* device, const int* attributes) {
  // Stored before the context is made: CheckAlcError asks this device for its error, and the
  // destructor closes it even when no context came of it.
  m_device = device;
  m_context = alcCreateContext(alcDevice(device), attributes);
  if (!CheckAlcError() || !m_context) return false;
  alcMakeContextCurrent(alcContext(m_context));
  // OpenAL takes the forward vector first, then the up vector.
  const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
  alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
  alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
  alListenerfv(AL_ORIENTATION, orientation);
  ApplyListenerGain();
  return true;
}

// Tries again when no device could be opened before; a device already held is kept.
bool CSoundManager::InitialUpdate(qorScene*, CLevel*) { return m_device ? true : OpenDevice(); }

bool CSoundManager::Update(qorScene* scene) {
  UpdateListener(scene);
  m_cleanTimer -= scene->GetDT();
  // The timer starts at 0 and the error checks set it back to 0, so a clean runs on the first
  // update and on the next one after a logged error.
  if (m_cleanTimer <= 0.0f) {
    Clean();
    m_cleanTimer = kCleanInterval;
  }
  for (auto& entry : m_sounds) entry.second->UpdateStream(*this);
  return true;
}

void CSoundManager::UpdateListener(qorScene* scene) {
  const Matrix4& camera = scene->GetMatrix(qorScene::kMatrixCamera);
  Vec3 position = camera.GetTranslation();
  // (0, 0, -1) turned by the camera, without its translation.
  const ALfloat orientation[6] = {-camera.m[2][0], -camera.m[2][1], -camera.m[2][2], 0.0f, 1.0f, 0.0f};
  alListener3f(AL_POSITION, position.x, position.y, position.z);
  alListenerfv(AL_ORIENTATION, orientation);
  // A listener at rest adds no Doppler shift of its own, however fast the camera moves.
  alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
}

// True means the line was taken, even if it was dropped for want of a context; other ids and null
// data give false.
bool CSoundManager::OnCommand(qorScene*, int32_t id, void* data) {
  if (id != kCommandText || !data) return false;
  // Without a device every sound is dropped unheard; OpenAL would only answer each with errors.
  if (!m_context) return true;
  RunCommand(Words(static_cast<const char*>(data)));
  return true;
}

// Commands for the whole manager are handled first, as they need no sound. The rest are checked by
// word before the sound is looked up, so a mistyped command is logged even when its sound does not
// exist.
void CSoundManager::RunCommand(const Words& words) {
  if (words.word[0].empty()) return;
  if (words.Is("Open")) return OpenSound(words);
  if (words.Is("GlobalGain")) return SetGlobalGain(number(words.word[1]));
  if (words.Is("Kill")) return Kill();
  if (words.Is("Stat")) return LogCounts("OpenAL Status: ");
  if (words.Is("Clean")) {
    LogCounts("OpenAL Clean: ");
    return Clean();
  }
  static const char* const kSoundCommands[] = {"Play", "Stop", "Move", "Pitch", "Gain", "Dist", "Close"};
  bool known = false;
  for (const char* command : kSoundCommands) known = known || words.Is(command);
  if (!known) {
    LogMessage(console(), "OpenAL: unknown command %s", words.word[0].c_str());
    return;
  }
  const std::string& name = words.word[1];
  CSound* sound = FindSound(name);
  // Clean may have dropped the sound since it was opened, so an absent name is passed over
  // silently.
  if (!sound) return;
  if (words.Is("Close")) return CloseSound(name);
  if (words.Is("Play")) {
    sound->Play();
  } else if (words.Is("Stop")) {
    sound->Stop();
  } else if (words.Is("Move")) {
    alSource3f(sound->source, AL_POSITION, number(words.word[2]), number(words.word[3]), number(words.word[4]));
  } else if (words.Is("Pitch")) {
    alSourcef(sound->source, AL_PITCH, number(words.word[2]));
  } else if (words.Is("Gain")) {
    SetGain(*sound, words);
  } else {
    // Only Dist is left here, since unknown words have returned above.
    SetDistances(*sound, words);
  }
  CheckAlError();
}

// The words are file, loop, stream and name: "Open shot.wav 0 1 gun" streams shot.wav once as
// "gun". A name already in use keeps its present sound.
void CSoundManager::OpenSound(const Words& words) {
  const std::string& name = words.word[4];
  if (m_sounds.count(name)) return;
  auto sound = std::make_unique<CSound>();
  bool loop = crt::atoi(words.word[2].c_str()) != 0;
  bool stream = crt::atoi(words.word[3].c_str()) != 0;
  if (!sound->Open(*this, words.word[1], loop, stream)) {
    // Open may have failed halfway, and the CSound destructor frees nothing in OpenAL, so what was
    // made is released here.
    sound->Close(*this);
    qorScene* scene = qorScene::GetInstance();
    if (!scene || scene->FirstDataFault(words.word[1])) LogMessage(console(), "OpenAL: can't open %s", words.word[1].c_str());
    return;
  }
  // The music channel starts at the CD line's volume.
  if (onCDLine(name)) alSourcef(sound->source, AL_GAIN, mixer::CDGain());
  m_sounds[name] = std::move(sound);
}

// The sound keeps the unscaled values; later changes of the global gain or the mixer start from
// them again instead of piling up.
void CSoundManager::SetGain(CSound& sound, const Words& words) {
  sound.gain = number(words.word[2]);
  sound.minGain = number(words.word[3]);
  sound.maxGain = number(words.word[4]);
  ApplyGains(words.word[1], sound);
}

// The maximum distance comes first, then the reference distance; an empty word leaves its setting
// as it was.
void CSoundManager::SetDistances(CSound& sound, const Words& words) {
  if (!words.word[2].empty()) alSourcef(sound.source, AL_MAX_DISTANCE, number(words.word[2]));
  if (!words.word[3].empty()) alSourcef(sound.source, AL_REFERENCE_DISTANCE, number(words.word[3]));
}

void CSoundManager::SetGlobalGain(float gain) {
  m_globalGain = gain;
  for (auto& [name, sound] : m_sounds) ApplyGains(name, *sound);
  CheckAlError();
}

void CSoundManager::ApplyGains(const std::string& name, CSound& sound) {
  // The same factor scales the gain and both its limits. A gain of 0.5 under a global gain of 0.8
  // and a CD line at 0.5 reaches the source as 0.5 * 0.4 = 0.2.
  float factor = m_globalGain * lineGain(name);
  alSourcef(sound.source, AL_GAIN, sound.gain * factor);
  alSourcef(sound.source, AL_MIN_GAIN, sound.minGain * factor);
  alSourcef(sound.source, AL_MAX_GAIN, sound.maxGain * factor);
}

void CSoundManager::ApplyListenerGain() { alListenerf(AL_GAIN, mixer::SpeakerGain()); }

// The speaker volume acts on the listener and so on all sources at once; only sounds on the CD
// line carry a mixer factor of their own and need setting again.
void CSoundManager::OnMixerChange() {
  if (!instance) return;
  instance->ApplyListenerGain();
  for (auto& [name, sound] : instance->m_sounds) {
    if (onCDLine(name)) instance->ApplyGains(name, *sound);
  }
}

void CSoundManager::CloseSound(const std::string& name) {
  auto found = m_sounds.find(name);
  if (found == m_sounds.end()) return;
  // Erasing the entry alone would leave the source behind in OpenAL.
  found->second->Close(*this);
  m_sounds.erase(found);
}

void CSoundManager::Kill() {
  for (auto& entry : m_sounds) entry.second->Close(*this);
  m_sounds.clear();
  // OpenAL refuses to delete a buffer still attached to a source, hence after the sounds are
  // closed.
  for (const auto& entry : m_buffers) alDeleteBuffers(1, &entry.second.name);
  m_buffers.clear();
}

void CSoundManager::LogCounts(const char* title) {
  LogMessage(console(), "%s", title);
  LogMessage(console(), "%d buffers, %d sounds", static_cast<int>(m_buffers.size()), static_cast<int>(m_sounds.size()));
}

// Counts the playing whole-file sounds on each buffer, then closes sounds whose buffer has a count
// of 0, then deletes those buffers. A sound opened but not yet played counts as idle, while a
// stopped one stays as long as a playing sound shares its buffer.
void CSoundManager::Clean() {
  for (auto& entry : m_buffers) entry.second.useCount = 0;
  for (const auto& entry : m_sounds) {
    const CSound& sound = *entry.second;
    if (sound.streaming || !sound.IsPlaying()) continue;
    if (SoundBuffer* buffer = FindBuffer(sound.GetBoundBuffer())) ++buffer->useCount;
  }
  // Unused one-shot sounds first, so their buffers are free to go.
  for (auto it = m_sounds.begin(); it != m_sounds.end();) {
    const CSound& sound = *it->second;
    SoundBuffer* buffer = sound.streaming ? nullptr : FindBuffer(sound.GetBoundBuffer());
    bool unused = !sound.streaming && (!buffer || buffer->useCount == 0);
    if (unused) {
      it->second->Close(*this);
      it = m_sounds.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = m_buffers.begin(); it != m_buffers.end();) {
    // Streamed buffers are not counted above and would look unused, though an open stream may have
    // them queued.
    if (it->second.useCount == 0 && !it->second.streamed) {
      alDeleteBuffers(1, &it->second.name);
      it = m_buffers.erase(it);
    } else {
      ++it;
    }
  }
}

bool CSoundManager::CheckAlError() {
  // Reading the error also clears it, so this may report a failure from any OpenAL call since the
  // last check.
  ALenum error = alGetError();
  if (error == AL_NO_ERROR) return true;
  LogMessage(console(), "OpenAL error: %s", errorText(alGetString(error)));
  m_cleanTimer = 0.0f;
  return false;
}

bool CSoundManager::CheckAlcError() {
  ALCenum error = alcGetError(alcDevice(m_device));
  if (error == ALC_NO_ERROR) return true;
  LogMessage(console(), "ALC error: %s", errorText(alcGetString(alcDevice(m_device), error)));
  m_cleanTimer = 0.0f;
  return false;
}

// The pointer stays valid while other records come and go, until this one is erased.
SoundBuffer* CSoundManager::FindBuffer(uint32_t name) {
  auto found = m_buffers.find(name);
  return found == m_buffers.end() ? nullptr : &found->second;
}

SoundBuffer* CSoundManager::FindFileBuffer(const std::string& fileName) {
  // The map is ordered by buffer name, so the last match is the one with the highest name, not
  // necessarily the newest.
  SoundBuffer* last = nullptr;
  for (auto& entry : m_buffers) {
    // A stream's buffers hold only a piece of the file.
    if (!entry.second.streamed && entry.second.fileName == fileName) last = &entry.second;
  }
  return last;
}

SoundBuffer& CSoundManager::AddBuffer(const SoundBuffer& record) { return m_buffers[record.name] = record; }

void CSoundManager::DeleteBuffer(uint32_t name) {
  alDeleteBuffers(1, &name);
  m_buffers.erase(name);
}

CSound* CSoundManager::FindSound(const std::string& name) const {
  auto found = m_sounds.find(name);
  return found == m_sounds.end() ? nullptr : found->second.get();
}
