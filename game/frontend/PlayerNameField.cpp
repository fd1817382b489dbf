/*
 * Uses m_stored as the common reference: a field that differs from it was edited here, and a
 * setting that differs from it was changed elsewhere.
 */
#include "frontend/PlayerNameField.h"

#include "frontend/CGUITextItem.h"
#include "frontend/GameOptions.h"

void PlayerNameField::Fill(qorScene* scene) {
  m_stored = ReadOption(*scene, option::kPlayerName);
  m_field->Offer(m_stored);
}

void PlayerNameField::Commit(qorScene* scene) {
  m_stored = m_field->GetText();
  WriteOption(*scene, option::kPlayerName, m_stored);
}

void PlayerNameField::SaveSettings(qorScene* scene) {
  const bool changedHere = m_field->GetText() != m_stored;
  const bool storedElsewhere = ReadOption(*scene, option::kPlayerName) != m_stored;
  if (changedHere && !storedElsewhere) Commit(scene);
}
