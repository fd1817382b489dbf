/*
 * Plays one sound through an OpenAL source, either from a single buffer holding all samples or
 * from a short queue refilled while it plays. Open creates the source first and then loads a WAV
 * or opens an Ogg Vorbis decoder; whole-file buffers are shared by file name through the sound
 * manager. A streamed sound needs regular UpdateStream calls, which move played buffers to the
 * back of the queue with new data. endCounter ties these parts together: Play clears it, refills
 * that run out of data raise it, and Stop sets it to kStreamEnded. Close releases the source, the
 * stream's buffers and the decoder.
 */
#include "core/CSound.h"

#include <AL/al.h>
#include <AL/alut.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <vector>

#include "core/CSoundManager.h"
#include "core/StreamFile.h"
#include "core/WavImage.h"

namespace {
constexpr int kStreamBuffers = 4;
// At 44100 Hz in 16-bit stereo, 32768 bytes last about 0.19 seconds, so the four buffers cover
// roughly 0.74 seconds between two updates.
constexpr int32_t kStreamBufferSize = 0x8000;
// A damaged stream can report the same gap forever; after this many in a row the data counts
// as ended.
constexpr int kMaxDecodeErrors = 16;

// vorbisfile reads through the engine's streams, so sounds in archives play too.
size_t readStream(void* buffer, size_t size, size_t count, void* stream) {
  return FileRead(buffer, size, count, static_cast<StreamFile*>(stream));
}
int seekStream(void* stream, ogg_int64_t offset, int whence) {
  return FileSeek(static_cast<StreamFile*>(stream), static_cast<int32_t>(offset), whence);
}
int closeStream(void* stream) {
  FileClose(static_cast<StreamFile*>(stream));
  return 0;
}
long tellStream(void* stream) { return FileTell(static_cast<StreamFile*>(stream)); }

const ov_callbacks kStreamCallbacks = {readStream, seekStream, closeStream, tellStream};

// "music.Ogg" gives "OGG", and a name without a dot gives an empty text. The cast to unsigned char
// is needed because toupper is undefined for negative values.
std::string upperExtension(const std::string& fileName) {
  size_t dot = fileName.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension;
}

bool readWholeFile(const std::string& fileName, std::vector<unsigned char>& image) {
  StreamFile* stream = FileOpen(fileName.c_str(), "rb");
  if (!stream) return false;
  FileSeek(stream, 0, SEEK_END);
  long size = FileTell(stream);
  FileSeek(stream, 0, SEEK_SET);
  // A failed size query counts as empty, and an empty image is reported as a failure below.
  image.resize(size > 0 ? static_cast<size_t>(size) : 0);
  bool complete = FileRead(image.data(), 1, image.size(), stream) == image.size();
  FileClose(stream);
  return complete && !image.empty();
}

// ALUT decodes WAV images without a context of its own; it is set up once for the process.
bool alutReady() {
  // The static is initialized on the first call only, so a failure is remembered too and not tried
  // again.
  static const bool ready = alutInitWithoutContext(nullptr, nullptr) == AL_TRUE;
  return ready;
}

// One buffer name; a first failure is tried once more.
bool generateBuffer(CSoundManager& manager, ALuint& buffer) {
  alGenBuffers(1, &buffer);
  if (manager.CheckAlError()) return true;
  alGenBuffers(1, &buffer);
  return manager.CheckAlError();
}
}  // namespace

// On failure, whatever was created so far stays in the fields until Close releases it.
bool CSound::Open(CSoundManager& manager, const std::string& fileName, bool loopFlag, bool stream) {
  // Must be set before CreateSource, which copies it to the source.
  loop = loopFlag;
  if (!CreateSource(manager)) return false;
  std::string extension = upperExtension(fileName);
  if (extension == "WAV") {
    if (LoadWav(manager, fileName)) return true;
    // A sound may be delivered as Ogg Vorbis under its WAV name.
    if (fileName.size() <= 4) return false;
    // Only the last three characters are replaced: "shot.wav" becomes "shot.ogg".
    return OpenOgg(manager, fileName.substr(0, fileName.size() - 3) + "ogg", stream);
  }
  if (extension == "OGG") return OpenOgg(manager, fileName, stream);
  return false;
}

bool CSound::CreateSource(CSoundManager& manager) {
  ALuint name = 0;
  alGenSources(1, &name);
  if (!manager.CheckAlError()) return false;
  // Stored before the settings are checked, so that Close can delete the source if one of them
  // fails.
  source = name;
  alSourcef(source, AL_PITCH, 1.0f);
  alSourcef(source, AL_GAIN, 1.0f);
  alSource3f(source, AL_POSITION, position.x, position.y, position.z);
  alSource3f(source, AL_VELOCITY, velocity.x, velocity.y, velocity.z);
  alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  // OpenAL holds the first error until it is read, so one check covers all the settings above.
  return manager.CheckAlError();
}

bool CSound::LoadWav(CSoundManager& manager, const std::string& fileName) {
  // A file that already has a buffer is not read again; several sources may play the same buffer.
  if (SoundBuffer* shared = manager.FindFileBuffer(fileName)) {
    alSourcei(source, AL_BUFFER, static_cast<ALint>(shared->name));
    return manager.CheckAlError();
  }
  std::vector<unsigned char> image;
  WavSamples wav;
  if (!alutReady() || !readWholeFile(fileName, image) || !ReadWavImage(image.data(), image.size(), wav)) return false;
  // ALUT walks the chunks again by its own rules: it gets only the two that were checked.
  image = WavImageOf(wav);
  if (image.size() > size_t(std::numeric_limits<ALsizei>::max())) return false;
  ALenum format = 0;
  ALsizei size = 0;
  ALfloat frequency = 0.0f;
  void* samples =
      alutLoadMemoryFromFileImage(image.data(), static_cast<ALsizei>(image.size()), &format, &size, &frequency);
  if (!samples) return false;
  ALuint buffer = 0;
  if (!generateBuffer(manager, buffer)) {
    std::free(samples);
    return false;
  }
  alBufferData(buffer, format, samples, size, static_cast<ALsizei>(frequency));
  // alBufferData has taken its own copy, and ALUT leaves the block it returned to the caller to
  // free.
  std::free(samples);
  if (!manager.CheckAlError()) {
    // The manager does not know this buffer yet, so it has to be deleted here. After AddBuffer it
    // is in the manager's records.
    alDeleteBuffers(1, &buffer);
    return false;
  }
  SoundBuffer record;
  record.name = buffer;
  record.fileName = fileName;
  record.frequency = static_cast<int32_t>(frequency);
  record.format = format;
  manager.AddBuffer(record);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  return manager.CheckAlError();
}

bool CSound::OpenOgg(CSoundManager& manager, const std::string& fileName, bool stream) {
  // Set before any buffer is made, because AddOggBuffer uses it to choose between queueing and
  // binding.
  streaming = stream;
  if (!OpenDecoder(fileName)) return false;
  comment = ov_comment(oggFile, -1);
  info = ov_info(oggFile, -1);
  if (!info) return false;
  SoundBuffer record;
  record.fileName = fileName;
  record.frequency = static_cast<int32_t>(info->rate);
  record.format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  record.streamed = stream;
  if (stream) {
    // The stream loops by rewinding the decoder, never through the source.
    alSourcei(source, AL_LOOPING, AL_FALSE);
    for (int i = 0; i < kStreamBuffers; ++i) {
      // Each buffer gets its own copy of the record. A file shorter than the queue still succeeds,
      // with silence in the buffers it cannot fill.
      if (!AddOggBuffer(manager, record, kStreamBufferSize)) return false;
    }
    return true;
  }
  if (SoundBuffer* shared = manager.FindFileBuffer(fileName)) {
    alSourcei(source, AL_BUFFER, static_cast<ALint>(shared->name));
    return manager.CheckAlError();
  }
  // Sample frames times channels times two bytes: one second of stereo at 44100 Hz is 176400
  // bytes. An unknown length comes back negative and is refused below.
  ogg_int64_t bytes = ov_pcm_total(oggFile, -1) * info->channels * 2;
  if (bytes <= 0 || bytes > std::numeric_limits<int32_t>::max()) return false;
  return AddOggBuffer(manager, record, static_cast<int32_t>(bytes));
}

bool CSound::OpenDecoder(const std::string& fileName) {
  file = FileOpen(fileName.c_str(), "rb");
  if (!file) return false;
  oggFile = new OggVorbis_File;
  // On success the decoder takes over the stream, and ov_clear closes it later through
  // closeStream.
  if (ov_open_callbacks(file, oggFile, nullptr, 0, kStreamCallbacks) == 0) return true;
  // A decoder that failed to open leaves its stream to the caller.
  delete oggFile;
  oggFile = nullptr;
  FileClose(file);
  file = nullptr;
  return false;
}

bool CSound::AddOggBuffer(CSoundManager& manager, SoundBuffer record, int32_t size) {
  ALuint buffer = 0;
  if (!generateBuffer(manager, buffer)) return false;
  record.name = buffer;
  // The samples are filled in before the buffer is queued or bound, since OpenAL does not allow
  // the data of a buffer in use to be replaced.
  FillBuffer(manager.AddBuffer(record), size);
  if (streaming) {
    m_streamBuffers.push_back(buffer);
    alSourceQueueBuffers(source, 1, &buffer);
  } else {
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  }
  return manager.CheckAlError();
}

// Decodes up to size bytes into the buffer and returns false once the data has ended. The vector
// starts zeroed, so the rest is silence: with 10000 bytes left, a 32768-byte buffer ends in 22768
// zero bytes. Data ending exactly at the buffer's end still returns true, and the next call
// reports the end.
bool CSound::FillBuffer(const SoundBuffer& buffer, int32_t size) {
  std::vector<char> samples(static_cast<size_t>(size), 0);
  int32_t filled = 0;
  long last = 1;
  int errors = 0;
  while (filled < size) {
    int section = 0;
    // One call may deliver less than asked for, hence the loop. The arguments 0, 2, 1 select
    // little-endian, 16-bit, signed samples.
    last = ov_read(oggFile, samples.data() + filled, size - filled, 0, 2, 1, &section);
    if (last == 0) break;
    if (last > 0) {
      filled += static_cast<int32_t>(last);
      errors = 0;
    } else if (++errors == kMaxDecodeErrors) {
      // Makes the result below false, as at a normal end of data.
      last = 0;
      break;
    }
  }
  alBufferData(buffer.name, buffer.format, samples.data(), size, buffer.frequency);
  return last > 0;
}

void CSound::UpdateStream(CSoundManager& manager) {
  if (!streaming) return;
  // The queue ran dry before new data came: start again.
  if (SourceState() == AL_STOPPED && endCounter < kStreamEnded - 1) {
    // A source halted by Stop does not get here, because Stop has put endCounter at kStreamEnded.
    endCounter = 0;
    alSourcePlay(source);
  }
  // Taken before the refill, which may raise the counter, so the release below happens only in the
  // update that reaches the end.
  bool playing = endCounter < kStreamEnded;
  if (playing || loop) RefillProcessed(manager);
  if (endCounter >= kStreamEnded && !loop) {
    endCounter = kStreamEnded;
    alSourceStop(source);
    // Played to its end, the queue holds only silence; a "Stop" keeps it for the next "Play".
    if (playing) ReleaseStreamBuffers(manager);
  }
}

bool CSound::RefillProcessed(CSoundManager& manager) {
  ALint processed = 0;
  alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
  for (; processed > 0; --processed) {
    ALuint name = 0;
    // Buffers come off in the order they were queued, and only processed ones may be removed.
    // Requeueing at the back keeps the sound in order.
    alSourceUnqueueBuffers(source, 1, &name);
    if (!manager.CheckAlError()) return false;
    const SoundBuffer* record = manager.FindBuffer(name);
    if (record && !FillBuffer(*record, kStreamBufferSize)) {
      // The buffer that ran short still has to be played after those ahead of it, so the end is
      // counted over several refills instead of stopping at once.
      ++endCounter;
      if (loop) {
        endCounter = 0;
        // The next refill starts from the first sample again; this buffer goes back with its
        // silent tail.
        ov_pcm_seek(oggFile, 0);
      }
    }
    alSourceQueueBuffers(source, 1, &name);
  }
  return manager.CheckAlError();
}

// Can be called again, since the handles are cleared. A buffer loaded whole is not deleted here
// and stays with the manager for other sounds.
void CSound::Close(CSoundManager& manager) {
  if (source) {
    ReleaseStreamBuffers(manager);
    alDeleteSources(1, &source);
    source = 0;
  }
  if (oggFile) {
    ov_clear(oggFile);  // closes the stream under it
    delete oggFile;
    oggFile = nullptr;
    file = nullptr;
    // Both pointed into the decoder that has just been cleared.
    comment = nullptr;
    info = nullptr;
  }
}

void CSound::ReleaseStreamBuffers(CSoundManager& manager) {
  alSourceStop(source);
  // Detaches the whole queue, which OpenAL allows only on a source that is not playing or paused.
  // Buffers still attached could not be deleted.
  alSourcei(source, AL_BUFFER, 0);
  for (uint32_t buffer : m_streamBuffers) manager.DeleteBuffer(buffer);
  m_streamBuffers.clear();
}

void CSound::Play() {
  // Without this a stream stopped earlier would count as ended, and the next UpdateStream would
  // stop it again unless it loops.
  endCounter = 0;
  alSourcePlay(source);
}

void CSound::Stop() {
  endCounter = kStreamEnded;
  alSourceStop(source);
}

int32_t CSound::SourceState() const {
  // This value remains if the query fails, so such a source counts as not playing.
  ALint state = AL_INITIAL;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

bool CSound::IsPlaying() const { return SourceState() == AL_PLAYING; }

uint32_t CSound::GetBoundBuffer() const {
  ALint buffer = 0;
  alGetSourcei(source, AL_BUFFER, &buffer);
  return static_cast<uint32_t>(buffer);
}
