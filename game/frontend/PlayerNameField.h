#pragma once
// The player's name in the host and the join window. The field is filled from the setting
// "PlayerName" each time its window shows, and a name the player commits there is stored at
// once. At shutdown the field is written only when the player changed it and no window has
// stored a name since it was filled: the name last committed is the one kept.
#include <string>

class CGUITextItem;
class qorScene;

class PlayerNameField {
 public:
  explicit PlayerNameField(CGUITextItem* field) : m_field(field) {}

  void Fill(qorScene* scene);
  // Into Config.ini and into the settings in memory.
  void Commit(qorScene* scene);
  void SaveSettings(qorScene* scene);

 private:
  CGUITextItem* m_field;
  std::string m_stored;  // the setting as this field last filled or stored it
};
