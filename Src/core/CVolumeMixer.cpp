/*
 * Scales the volume of the system's CD and speaker mixer lines and puts the old levels back at the
 * end. Construction walks each mixer's destinations and their sources, and keeps a record of the
 * matching lines with their volume controls and the values read then. Those saved values are the
 * base for both later paths: setting a volume writes a fraction of them, and restoring writes them
 * unchanged. The single instance is a static object, so enumeration runs during static
 * initialisation and restoring during normal process exit.
 */
#include "core/CVolumeMixer.h"

#include <cstdint>

namespace {
// The mixer API takes a device index in place of an open handle when MIXER_OBJECTF_MIXER is
// passed, so no mixer is opened or needs closing.
HMIXEROBJ mixerObject(UINT mixer) { return reinterpret_cast<HMIXEROBJ>(static_cast<uintptr_t>(mixer)); }

MIXERLINE emptyLine() {
  MIXERLINE line{};
  line.cbStruct = sizeof line;
  return line;
}

// The result points at the caller's value, which must therefore outlive the mixer call that uses
// it.
MIXERCONTROLDETAILS singleValue(DWORD controlId, MIXERCONTROLDETAILS_UNSIGNED& value) {
  MIXERCONTROLDETAILS details{};
  details.cbStruct = sizeof details;
  details.dwControlID = controlId;
  details.cChannels = 1;
  details.cbDetails = sizeof value;
  details.paDetails = &value;
  return details;
}

// fraction x saved, truncated, kept inside what a control value can hold.
DWORD scaled(float fraction, DWORD saved) {
  double value = static_cast<double>(fraction) * saved;
  // The negated test also sends NaN to 0, since converting NaN to an integer is undefined.
  if (!(value > 0.0)) return 0;
  return value >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<DWORD>(value);
}

CVolumeMixer volumeMixer;
}  // namespace

CVolumeMixer::CVolumeMixer() { Enumerate(); }

CVolumeMixer::~CVolumeMixer() { RestoreAll(); }

CVolumeMixer& CVolumeMixer::GetInstance() { return volumeMixer; }

void CVolumeMixer::Enumerate() {
  for (UINT mixer = 0; mixer < mixerGetNumDevs(); ++mixer) {
    MIXERCAPS caps{};
    if (mixerGetDevCaps(mixer, &caps, sizeof caps) != MMSYSERR_NOERROR) continue;
    for (DWORD destination = 0; destination < caps.cDestinations; ++destination) {
      MIXERLINE line = emptyLine();
      line.dwDestination = destination;
      if (mixerGetLineInfo(mixerObject(mixer), &line, MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_DESTINATION) !=
          MMSYSERR_NOERROR) {
        continue;
      }
      Offer(mixer, line);
      DWORD connections = line.cConnections;
      for (DWORD source = 0; source < connections; ++source) {
        MIXERLINE sourceLine = emptyLine();
        sourceLine.dwDestination = destination;
        sourceLine.dwSource = source;
        if (mixerGetLineInfo(mixerObject(mixer), &sourceLine, MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_SOURCE) ==
            MMSYSERR_NOERROR) {
          Offer(mixer, sourceLine);
        }
      }
    }
  }
}

void CVolumeMixer::Offer(UINT mixer, const MIXERLINE& line) {
  // Destinations and sources both arrive here, and the flag tells them apart.
  bool source = (line.fdwLine & MIXERLINE_LINEF_SOURCE) != 0;
  if (source && line.dwComponentType == MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC) {
    m_cdLines.push_back(CreateLine(mixer, line.dwLineID));
  } else if (!source && line.dwComponentType == MIXERLINE_COMPONENTTYPE_DST_SPEAKERS) {
    m_speakerLines.push_back(CreateLine(mixer, line.dwLineID));
  }
}

std::unique_ptr<CVolumeMixer::Line> CVolumeMixer::CreateLine(UINT mixer, DWORD lineId) {
  auto result = std::make_unique<Line>();
  result->mixer = mixer;
  result->lineId = lineId;
  MIXERLINE line = emptyLine();
  line.dwLineID = lineId;
  if (mixerGetLineInfo(mixerObject(mixer), &line, MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_LINEID) !=
          MMSYSERR_NOERROR ||
      line.cControls == 0) {
    // A line without usable controls is still returned, with empty lists, so the volume loops pass
    // over it and never meet a null pointer.
    return result;
  }
  std::vector<MIXERCONTROL> controls(line.cControls);
  MIXERLINECONTROLS query{};
  query.cbStruct = sizeof query;
  query.dwLineID = lineId;
  query.cControls = line.cControls;
  query.cbmxctrl = sizeof(MIXERCONTROL);
  query.pamxctrl = controls.data();
  if (mixerGetLineControls(mixerObject(mixer), &query, MIXER_OBJECTF_MIXER | MIXER_GETLINECONTROLSF_ALL) !=
      MMSYSERR_NOERROR) {
    return result;
  }
  for (const MIXERCONTROL& control : controls) {
    if (control.dwControlType != MIXERCONTROL_CONTROLTYPE_VOLUME) continue;
    MIXERCONTROLDETAILS_UNSIGNED value{};
    MIXERCONTROLDETAILS details = singleValue(control.dwControlID, value);
    mixerGetControlDetails(mixerObject(mixer), &details, MIXER_OBJECTF_MIXER | MIXER_GETCONTROLDETAILSF_VALUE);
    // Both lists grow together: index i names a control in one and its saved value in the other.
    result->controlIds.push_back(control.dwControlID);
    result->savedValues.push_back(value.dwValue);
  }
  return result;
}

void CVolumeMixer::SetMasterVolume(float fraction) { SetVolume(m_speakerLines, fraction); }

void CVolumeMixer::SetCDVolume(float fraction) { SetVolume(m_cdLines, fraction); }

void CVolumeMixer::SetVolume(const std::vector<std::unique_ptr<Line>>& lines, float fraction) {
  for (const auto& line : lines) {
    for (size_t i = 0; i < line->controlIds.size(); ++i) {
      // Scaling starts from the saved value, not the current one, so calls do not compound: with
      // 40000 saved, 0.5 gives 20000 however often it is set, and 1.0 gives 40000 again.
      WriteControl(*line, line->controlIds[i], scaled(fraction, line->savedValues[i]));
    }
  }
}

void CVolumeMixer::RestoreAll() {
  for (const auto& line : m_cdLines) RestoreAll(*line);
  for (const auto& line : m_speakerLines) RestoreAll(*line);
}

void CVolumeMixer::RestoreAll(const Line& line) {
  for (size_t i = 0; i < line.controlIds.size(); ++i) WriteControl(line, line.controlIds[i], line.savedValues[i]);
}

void CVolumeMixer::WriteControl(const Line& line, DWORD controlId, DWORD value) {
  MIXERCONTROLDETAILS_UNSIGNED detail{value};
  MIXERCONTROLDETAILS details = singleValue(controlId, detail);
  mixerSetControlDetails(mixerObject(line.mixer), &details, MIXER_OBJECTF_MIXER | MIXER_SETCONTROLDETAILSF_VALUE);
}
