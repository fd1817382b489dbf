#pragma once
// The scene's CD-audio player. The music comes from the sound manager, so no drive is ever
// driven: every operation gives its fixed answer and the track table stays empty.
#include <cstdint>

class CCDPlayer {
 public:
  static constexpr int kMaxTracks = 110;

  CCDPlayer() = default;

  int32_t Stop() { return 1; }
  int32_t Reset() { return 0; }
  int32_t Play(int32_t) { return 1; }
  // Pause and resume alike.
  int32_t Pause() { return 1; }
  bool IsPlaying() const { return false; }
  int32_t GetNumberOfTracks() const { return m_trackCount; }
  // 0 for a track outside 1 .. the track count.
  int32_t GetTrackLength(int32_t track) const;

 private:
  int16_t m_trackCount = 0;
  int16_t m_trackLengths[kMaxTracks] = {};  // tracks 1 to 110
};
