#include "platform/mixer/Mixer.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr DWORD kFullVolume = 0xFFFF;

// One line with its one volume control. Constant-initialised, so volume code that runs before
// main finds the lines in place.
struct VolumeLine {
  DWORD lineId;
  DWORD source;  // index among the destination's connections; unused for the destination
  DWORD componentType;
  DWORD flags;
  DWORD connections;
  const char* shortName;
  const char* name;
  DWORD controlId;
  DWORD value;
};

VolumeLine speakers = {.lineId = 0xFFFF0000u,
                       .source = 0,
                       .componentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                       .flags = MIXERLINE_LINEF_ACTIVE,
                       .connections = 1,
                       .shortName = "Speakers",
                       .name = "Speakers",
                       .controlId = 1,
                       .value = kFullVolume};
VolumeLine compactDisc = {.lineId = 0x00000000u,
                          .source = 0,
                          .componentType = MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC,
                          .flags = MIXERLINE_LINEF_ACTIVE | MIXERLINE_LINEF_SOURCE,
                          .connections = 0,
                          .shortName = "CD Audio",
                          .name = "CD Audio",
                          .controlId = 2,
                          .value = kFullVolume};
VolumeLine* const lines[] = {&speakers, &compactDisc};

void (*volumeObserver)() = nullptr;

bool isOurMixer(HMIXEROBJ mixer) { return reinterpret_cast<uintptr_t>(mixer) == 0; }

VolumeLine* lineById(DWORD lineId) {
  for (VolumeLine* line : lines)
    if (line->lineId == lineId) return line;
  return nullptr;
}

VolumeLine* lineByControl(DWORD controlId) {
  for (VolumeLine* line : lines)
    if (line->controlId == controlId) return line;
  return nullptr;
}

void copyName(CHAR* out, size_t size, const char* name) {
  std::memset(out, 0, size);
  std::strncpy(out, name, size - 1);
}

void describeLine(const VolumeLine& line, MIXERLINE& out) {
  out.dwDestination = 0;
  out.dwSource = line.source;
  out.dwLineID = line.lineId;
  out.fdwLine = line.flags;
  out.dwUser = 0;
  out.dwComponentType = line.componentType;
  out.cChannels = 1;
  out.cConnections = line.connections;
  out.cControls = 1;
  copyName(out.szShortName, sizeof out.szShortName, line.shortName);
  copyName(out.szName, sizeof out.szName, line.name);
}

VolumeLine* findLine(const MIXERLINE& query, DWORD flags) {
  switch (flags & MIXER_GETLINEINFOF_QUERYMASK) {
    case MIXER_GETLINEINFOF_DESTINATION:
      return query.dwDestination == 0 ? &speakers : nullptr;
    case MIXER_GETLINEINFOF_SOURCE:
      return query.dwDestination == 0 && query.dwSource == 0 ? &compactDisc : nullptr;
    case MIXER_GETLINEINFOF_LINEID:
      return lineById(query.dwLineID);
    default:
      return nullptr;
  }
}

bool validDetails(const MIXERCONTROLDETAILS* details) {
  return details && details->cbStruct == sizeof(MIXERCONTROLDETAILS) && details->cChannels >= 1 &&
         details->cbDetails == sizeof(MIXERCONTROLDETAILS_UNSIGNED) && details->paDetails;
}

float gainOf(const VolumeLine& line) { return static_cast<float>(line.value) / static_cast<float>(kFullVolume); }
}  // namespace

UINT mixerGetNumDevs() { return 1; }

MMRESULT mixerGetDevCaps(UINT_PTR mixerId, MIXERCAPS* caps, UINT capsSize) {
  if (mixerId != 0) return MMSYSERR_BADDEVICEID;
  if (!caps || capsSize < sizeof(MIXERCAPS)) return MMSYSERR_INVALPARAM;
  *caps = MIXERCAPS{};
  copyName(caps->szPname, sizeof caps->szPname, "Quenmar Mixer");
  caps->cDestinations = 1;
  return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineInfo(HMIXEROBJ mixer, MIXERLINE* line, DWORD flags) {
  if (!isOurMixer(mixer)) return MMSYSERR_BADDEVICEID;
  if (!line || line->cbStruct != sizeof(MIXERLINE)) return MMSYSERR_INVALPARAM;
  const VolumeLine* found = findLine(*line, flags);
  if (!found) return MIXERR_INVALLINE;
  describeLine(*found, *line);
  return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControls(HMIXEROBJ mixer, MIXERLINECONTROLS* controls, DWORD flags) {
  if (!isOurMixer(mixer)) return MMSYSERR_BADDEVICEID;
  if (!controls || controls->cbStruct != sizeof(MIXERLINECONTROLS) || flags != MIXER_GETLINECONTROLSF_ALL ||
      controls->cControls < 1 || controls->cbmxctrl != sizeof(MIXERCONTROL) || !controls->pamxctrl) {
    return MMSYSERR_INVALPARAM;
  }
  const VolumeLine* line = lineById(controls->dwLineID);
  if (!line) return MIXERR_INVALLINE;
  MIXERCONTROL& control = controls->pamxctrl[0];
  control = MIXERCONTROL{};
  control.cbStruct = sizeof(MIXERCONTROL);
  control.dwControlID = line->controlId;
  control.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
  copyName(control.szShortName, sizeof control.szShortName, "Volume");
  copyName(control.szName, sizeof control.szName, "Volume");
  control.Bounds.dwMinimum = 0;
  control.Bounds.dwMaximum = kFullVolume;
  control.Metrics.cSteps = kFullVolume + 1;
  return MMSYSERR_NOERROR;
}

MMRESULT mixerGetControlDetails(HMIXEROBJ mixer, MIXERCONTROLDETAILS* details, DWORD flags) {
  if (!isOurMixer(mixer)) return MMSYSERR_BADDEVICEID;
  if (!validDetails(details) || flags != MIXER_GETCONTROLDETAILSF_VALUE) return MMSYSERR_INVALPARAM;
  const VolumeLine* line = lineByControl(details->dwControlID);
  if (!line) return MIXERR_INVALCONTROL;
  auto* values = static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails);
  for (DWORD channel = 0; channel < details->cChannels; ++channel) values[channel].dwValue = line->value;
  return MMSYSERR_NOERROR;
}

MMRESULT mixerSetControlDetails(HMIXEROBJ mixer, MIXERCONTROLDETAILS* details, DWORD flags) {
  if (!isOurMixer(mixer)) return MMSYSERR_BADDEVICEID;
  if (!validDetails(details) || flags != MIXER_SETCONTROLDETAILSF_VALUE) return MMSYSERR_INVALPARAM;
  VolumeLine* line = lineByControl(details->dwControlID);
  if (!line) return MIXERR_INVALCONTROL;
  // One value serves every channel of our mono controls; the first one given is taken.
  line->value = std::min(static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails)[0].dwValue, kFullVolume);
  if (volumeObserver) volumeObserver();
  return MMSYSERR_NOERROR;
}

namespace mixer {

float SpeakerGain() { return gainOf(speakers); }
float CDGain() { return gainOf(compactDisc); }
void SetVolumeObserver(void (*observer)()) { volumeObserver = observer; }

}  // namespace mixer
