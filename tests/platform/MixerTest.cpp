#include <gtest/gtest.h>

#include <cstring>

#include "platform/mixer/Mixer.h"

namespace {

MIXERLINE QueryLine(DWORD flags, DWORD destination, DWORD source, DWORD lineId, MMRESULT expected) {
  MIXERLINE line{};
  line.cbStruct = sizeof line;
  line.dwDestination = destination;
  line.dwSource = source;
  line.dwLineID = lineId;
  EXPECT_EQ(mixerGetLineInfo(nullptr, &line, flags), expected);
  return line;
}

MMRESULT SetValue(DWORD controlId, DWORD value) {
  MIXERCONTROLDETAILS_UNSIGNED detail{value};
  MIXERCONTROLDETAILS details{};
  details.cbStruct = sizeof details;
  details.dwControlID = controlId;
  details.cChannels = 1;
  details.cbDetails = sizeof detail;
  details.paDetails = &detail;
  return mixerSetControlDetails(nullptr, &details, MIXER_SETCONTROLDETAILSF_VALUE);
}

DWORD VolumeControl(DWORD lineId) {
  MIXERCONTROL control{};
  MIXERLINECONTROLS query{};
  query.cbStruct = sizeof query;
  query.dwLineID = lineId;
  query.cControls = 1;
  query.cbmxctrl = sizeof control;
  query.pamxctrl = &control;
  EXPECT_EQ(mixerGetLineControls(nullptr, &query, MIXER_GETLINECONTROLSF_ALL), MMSYSERR_NOERROR);
  EXPECT_EQ(control.dwControlType, MIXERCONTROL_CONTROLTYPE_VOLUME);
  EXPECT_EQ(control.Bounds.dwMaximum, 0xFFFFu);
  return control.dwControlID;
}

int observed = 0;

TEST(Mixer, OneMixerWithTheSpeakersAndTheirCDSource) {
  ASSERT_EQ(mixerGetNumDevs(), 1u);
  MIXERCAPS caps{};
  ASSERT_EQ(mixerGetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_EQ(caps.cDestinations, 1u);
  EXPECT_EQ(mixerGetDevCaps(1, &caps, sizeof caps), static_cast<MMRESULT>(MMSYSERR_BADDEVICEID));

  MIXERLINE speakers = QueryLine(MIXER_GETLINEINFOF_DESTINATION, 0, 0, 0, MMSYSERR_NOERROR);
  EXPECT_EQ(speakers.dwComponentType, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS);
  EXPECT_EQ(speakers.fdwLine & MIXERLINE_LINEF_SOURCE, 0u);
  EXPECT_EQ(speakers.cConnections, 1u);
  MIXERLINE cd = QueryLine(MIXER_GETLINEINFOF_SOURCE, 0, 0, 0, MMSYSERR_NOERROR);
  EXPECT_EQ(cd.dwComponentType, MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC);
  EXPECT_NE(cd.fdwLine & MIXERLINE_LINEF_SOURCE, 0u);
  MIXERLINE byId = QueryLine(MIXER_GETLINEINFOF_LINEID, 0, 0, cd.dwLineID, MMSYSERR_NOERROR);
  EXPECT_STREQ(byId.szName, cd.szName);

  QueryLine(MIXER_GETLINEINFOF_DESTINATION, 1, 0, 0, MIXERR_INVALLINE);
  QueryLine(MIXER_GETLINEINFOF_SOURCE, 0, 1, 0, MIXERR_INVALLINE);
  QueryLine(MIXER_GETLINEINFOF_LINEID, 0, 0, 0x12345, MIXERR_INVALLINE);
  MIXERLINE shortRecord{};
  shortRecord.cbStruct = sizeof shortRecord - 1;
  EXPECT_EQ(mixerGetLineInfo(nullptr, &shortRecord, MIXER_GETLINEINFOF_DESTINATION),
            static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
}

TEST(Mixer, VolumesBecomeGainsAndTellTheObserver) {
  DWORD speaker = VolumeControl(QueryLine(MIXER_GETLINEINFOF_DESTINATION, 0, 0, 0, MMSYSERR_NOERROR).dwLineID);
  DWORD cd = VolumeControl(QueryLine(MIXER_GETLINEINFOF_SOURCE, 0, 0, 0, MMSYSERR_NOERROR).dwLineID);
  ASSERT_NE(speaker, cd);
  mixer::SetVolumeObserver([] { ++observed; });
  EXPECT_FLOAT_EQ(mixer::SpeakerGain(), 1.0f);
  ASSERT_EQ(SetValue(speaker, 0x8000), MMSYSERR_NOERROR);
  EXPECT_NEAR(mixer::SpeakerGain(), 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(mixer::CDGain(), 1.0f);
  ASSERT_EQ(SetValue(cd, 0x12345678), MMSYSERR_NOERROR);  // held at the maximum
  EXPECT_FLOAT_EQ(mixer::CDGain(), 1.0f);
  EXPECT_EQ(observed, 2);
  EXPECT_EQ(SetValue(99, 0), static_cast<MMRESULT>(MIXERR_INVALCONTROL));
  EXPECT_EQ(observed, 2);
  mixer::SetVolumeObserver(nullptr);
  SetValue(speaker, 0xFFFF);
}

}  // namespace
