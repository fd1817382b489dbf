#pragma once
// The animations a character plays, by slot: each state of the character names a slot, and a
// slot names an animation of the model with where it starts, where it holds and how it is turned.
// Built once per character from its model template.
#include <cstdint>
#include <string>

class CPMTemplate;

struct CharacterAnimSlot {
  bool loop = true;
  int32_t animation = -1;      // in the template; -1 when the model has none
  int32_t carryVariant = -1;   // loaded, drawn by no state
  int32_t frameCount = 0;
  float startFrame = 0.0f;
  float holdFrame = 0.0f;
  float yawOffset = 0.0f;
  float verticalOffset = 0.0f;
};

class CCharacterAnimSet {
 public:
  static constexpr int kSlots = 24;
  enum : int {
    kIdle = 0, kWalk = 5, kWalkBack = 6, kRun = 7, kRunBack = 8, kStepLeft = 9, kStepRight = 10, kJump = 11,
    kJumpA = 12, kJumpB = 13, kTalk = 14, kScripted = 15, kAttack = 16, kAttackClose = 17, kFallBack = 18,
    kFallFront = 19, kJumpSideA = 20, kJumpSideB = 21, kWaiterA = 22, kWaiterB = 23
  };

  // Looks up every slot's animation in the model and applies the model's own adjustments.
  void Build(CPMTemplate* model, const std::string& modelName);
  // The slot's animation with its frame count from the model; a missing one leaves an empty slot.
  static void Fill(CharacterAnimSlot& slot, CPMTemplate* model, int32_t animation);

  CharacterAnimSlot slots[kSlots];
  std::string thumbnail;
  int32_t modelParameter = 0;
  bool runUsesWalk = false;

 private:
  void ApplyModelAdjustments(const std::string& modelName);
};
