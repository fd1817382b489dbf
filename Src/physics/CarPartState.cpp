/*
 * Sets a hinged part swinging towards its open or closed angle and tells how far it has come;
 * either angle may be the larger.
 */
#include "physics/CarPartState.h"

#include "core/CTemplateObject.h"
#include "core/ObjectSound.h"

void CarPartState::StartOpening(qorScene* scene, CTemplateObject* part) {
  float speed = (openAngle - closedAngle) / 16.0f;
  // Taken before angularSpeed is overwritten, so repeated calls during one opening do not restart
  // the sound.
  bool movingOpen = angularSpeed != 0.0f && (angularSpeed > 0.0f) == (speed > 0.0f);
  if (IsNotYetOpen() && !movingOpen && scene)
    PlayObjectSound(scene, "Sounds\\car\\cardooropen.wav", "channel", part->GetWorldMatrix().GetTranslation(), 0, 1, 0);
  angularSpeed = speed;
}

void CarPartState::StartClosing(qorScene*, CTemplateObject*) { angularSpeed = (closedAngle - openAngle) / 16.0f; }

bool CarPartState::IsNotYetOpen() const {
  // Closed at 0 and open at 1, this holds below 0.8; the line after mirrors it.
  if (openAngle > closedAngle) return angle < openAngle - 0.2f * (openAngle - closedAngle);
  return angle > openAngle + 0.2f * (closedAngle - openAngle);
}

float CarPartState::FoldFraction() const {
  if (openAngle > closedAngle) return (angle - closedAngle) / (openAngle - closedAngle);
  if (openAngle < closedAngle) return (angle - openAngle) / (closedAngle - openAngle);
  return 0.0f;
}
