#pragma once
// Speaker and CD-audio volumes as fractions of what the mixer's controls held when the program
// started; the saved values go back at exit. One instance for the process, made before main.
#include <memory>
#include <vector>

#include "platform/mixer/Mixer.h"

class CVolumeMixer {
 public:
  // One mixer line and its volume controls.
  struct Line {
    UINT mixer = 0;
    DWORD lineId = 0;
    std::vector<DWORD> savedValues;  // one per control, as found
    std::vector<DWORD> controlIds;   // the line's volume controls
  };

  CVolumeMixer();
  ~CVolumeMixer();
  CVolumeMixer(const CVolumeMixer&) = delete;
  CVolumeMixer& operator=(const CVolumeMixer&) = delete;

  static CVolumeMixer& GetInstance();

  void SetMasterVolume(float fraction);
  void SetCDVolume(float fraction);
  void RestoreAll(const Line& line);
  // Every line back at its saved values.
  void RestoreAll();

  const std::vector<std::unique_ptr<Line>>& GetCDLines() const { return m_cdLines; }
  const std::vector<std::unique_ptr<Line>>& GetSpeakerLines() const { return m_speakerLines; }

 private:
  void Enumerate();
  void Offer(UINT mixer, const MIXERLINE& line);
  static std::unique_ptr<Line> CreateLine(UINT mixer, DWORD lineId);
  static void SetVolume(const std::vector<std::unique_ptr<Line>>& lines, float fraction);
  static void WriteControl(const Line& line, DWORD controlId, DWORD value);

  std::vector<std::unique_ptr<Line>> m_cdLines;
  std::vector<std::unique_ptr<Line>> m_speakerLines;
};
