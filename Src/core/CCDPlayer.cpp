/*
 * Turns 1-based track numbers into table indexes, rejecting those out of range.
 */
#include "core/CCDPlayer.h"

int32_t CCDPlayer::GetTrackLength(int32_t track) const {
  if (track < 1 || track > m_trackCount) return 0;
  return m_trackLengths[track - 1];
}
