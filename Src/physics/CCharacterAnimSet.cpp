/*
 * Fills a character's animation slots from its model. Build looks up the clip of each named slot,
 * lets run, talk and the attacks fall back on another clip, applies the turns and frame ranges
 * fixed for particular models, then passes the turned offsets on to the slots that borrow. The
 * order matters: the lookup resets every slot, so anything set before it is lost.
 */
#include "physics/CCharacterAnimSet.h"

#include "core/MathHelpers.h"
#include "platform/crt/CrtString.h"
#include "render/CPMTemplate.h"

namespace {

// The animation each slot looks up; null for the slots that states fill otherwise.
const char* const kSlotNames[CCharacterAnimSet::kSlots] = {
    "idle1", "idle2", "idle3", "idle4", "idle5", "walk", "walkback", "run", "runback", "stepright", "stepright",
    "jump", nullptr, nullptr, "talk", nullptr, "attack", "attackclose", "fallback", "fallfront", "jumpside",
    "jumpside", "pizzawaiter", "pizzawaiter1"};

bool isModel(const std::string& name, const char* model) { return crt::stricmp(name.c_str(), model) == 0; }

}  // namespace

// Writes only the clip, its frame count and the hold frame; loop, start frame and offsets stay as
// the caller left them.
void CCharacterAnimSet::Fill(CharacterAnimSlot& slot, CPMTemplate* model, int32_t animation) {
  slot.animation = animation;
  slot.frameCount = animation >= 0 && model ? model->GetNumFrames(animation) : 0;
  // Half the frames left after the start, in whole frames: 31 frames from 0 give 15. Hate lands
  // its blow when the animation passes this frame.
  slot.holdFrame = static_cast<float>(static_cast<int32_t>(slot.frameCount - slot.startFrame) / 2);
}

void CCharacterAnimSet::Build(CPMTemplate* model, const std::string& modelName) {
  auto find = [&](const char* name) { return model && name ? model->FindAnimation(name) : -1; };
  for (int i = 0; i < kSlots; ++i) {
    slots[i] = CharacterAnimSlot();
    Fill(slots[i], model, find(kSlotNames[i]));
  }
  slots[kIdle].carryVariant = find("idlecarry");
  slots[kWalk].carryVariant = find("walkcarry");
  runUsesWalk = slots[kRun].animation < 0;
  if (runUsesWalk) {
    Fill(slots[kRun], model, slots[kWalk].animation);
    slots[kRun].yawOffset = slots[kWalk].yawOffset;
  }
  if (slots[kTalk].animation < 0) Fill(slots[kTalk], model, slots[kIdle].animation);
  if (slots[kAttack].animation < 0) Fill(slots[kAttack], model, find("shot"));
  if (slots[kAttackClose].animation < 0) Fill(slots[kAttackClose], model, find("hit"));
  // A fall does not loop, and its hold frame is the last one, 29 for a clip of 30, instead of the
  // middle that Fill chose.
  for (int fall : {kFallBack, kFallFront}) {
    slots[fall].loop = false;
    slots[fall].holdFrame = static_cast<float>(slots[fall].frameCount - 1);
  }
  ApplyModelAdjustments(modelName);
  // The fallbacks take the offsets of the slot they borrow, after the model turned it.
  if (runUsesWalk) slots[kRun].yawOffset = slots[kWalk].yawOffset;
  // The indices are equal when talk borrowed the idle clip, which the model may have turned since:
  // for models\boy both end with a yaw of pi.
  if (slots[kTalk].animation == slots[kIdle].animation) {
    slots[kTalk].yawOffset = slots[kIdle].yawOffset;
    slots[kTalk].verticalOffset = slots[kIdle].verticalOffset;
  }
}

void CCharacterAnimSet::ApplyModelAdjustments(const std::string& name) {
  if (isModel(name, "models\\boy") || isModel(name, "models\\rush")) {
    const float starts[3] = {3, 23, 22};
    const int32_t counts[3] = {22, 32, 23};
    for (int i = 0; i < 3; ++i) {
      CharacterAnimSlot& slot = slots[kJump + i];
      // The lookup left the second and third jump slots empty, having no names for them; here they
      // become further stretches of the first one's clip.
      if (i > 0) slot.animation = slots[kJump].animation;
      slot.loop = false;
      slot.startFrame = starts[i];
      slot.frameCount = counts[i];
      slot.yawOffset = kPi / 2;
    }
    slots[kFallBack].holdFrame = slots[kFallFront].holdFrame = 21;
    for (int i : {kIdle, kStepLeft, kStepRight}) slots[i].yawOffset = kPi;
    slots[kRunBack].verticalOffset = -35;
  } else if (isModel(name, "models\\bom1") || isModel(name, "models\\bom2") || isModel(name, "models\\bom3")) {
    for (int i : {kIdle, kWalk, kTalk}) slots[i].yawOffset = kPi / 2;
  } else if (isModel(name, "models\\skatesaler")) {
    slots[kWalk].yawOffset = kPi / 2;
  } else if (isModel(name, "models\\teen") || isModel(name, "models\\toolsaler")) {
    slots[kWalk].yawOffset = kPi / 2;
    slots[kAttack].yawOffset = kPi;
  }
  for (const char* owner : {"owner", "blackguy_with_bat", "chinamafiose"}) {
    // The thumbnail takes this list's spelling, whatever the case of the model's name.
    if (isModel(name, (std::string("models\\") + owner).c_str())) thumbnail = std::string("Thumbnail\\") + owner;
  }
  if (isModel(name, "models\\dog")) modelParameter = 5;
  if (isModel(name, "models\\blackguy_with_bat")) modelParameter = 25;
}
