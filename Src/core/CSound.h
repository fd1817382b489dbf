#pragma once
// One sound of the sound manager: an OpenAL source playing a WAV or Ogg Vorbis file, either
// from one whole buffer or streamed through four queued ones.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Vec3.h"

class CSoundManager;
struct SoundBuffer;
struct StreamFile;
struct OggVorbis_File;
struct vorbis_comment;
struct vorbis_info;

class CSound {
 public:
  // An end counter this high means the stream has stopped.
  static constexpr int32_t kStreamEnded = 5;

  CSound() = default;
  // Leaves OpenAL alone: the manager closes the sound first.
  virtual ~CSound() = default;
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;

  bool Open(CSoundManager& manager, const std::string& fileName, bool loop, bool stream);
  bool LoadWav(CSoundManager& manager, const std::string& fileName);
  bool OpenOgg(CSoundManager& manager, const std::string& fileName, bool stream);
  // Decodes up to size bytes into the buffer, the rest silence. False once the data has ended.
  bool FillBuffer(const SoundBuffer& buffer, int32_t size);
  void UpdateStream(CSoundManager& manager);
  // Stops and deletes the source, closes the decoder with its file and deletes the stream's
  // own buffers.
  void Close(CSoundManager& manager);

  void Play();
  void Stop();
  bool IsPlaying() const;
  // The buffer bound to a whole-file source.
  uint32_t GetBoundBuffer() const;

  int32_t endCounter = 0;
  Vec3 velocity;
  Vec3 position;
  bool loop = false;
  float gain = 1.0f;
  float minGain = 0.0f;
  float maxGain = 1.0f;
  uint32_t source = 0;
  OggVorbis_File* oggFile = nullptr;
  vorbis_comment* comment = nullptr;
  vorbis_info* info = nullptr;
  StreamFile* file = nullptr;
  bool streaming = false;

 private:
  bool CreateSource(CSoundManager& manager);
  bool OpenDecoder(const std::string& fileName);
  bool AddOggBuffer(CSoundManager& manager, SoundBuffer record, int32_t size);
  bool RefillProcessed(CSoundManager& manager);
  int32_t SourceState() const;
  void ReleaseStreamBuffers(CSoundManager& manager);

  // A stream's buffers are never shared, so they go with it.
  std::vector<uint32_t> m_streamBuffers;
};
