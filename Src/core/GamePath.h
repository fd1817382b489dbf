#pragma once
// Paths that outside input gives: archive members, and files that scripts write.
#include <string>

// A relative path that stays inside the working directory, the game's folders: not empty, not
// absolute (no leading separator or drive letter) and with no ".." component.
bool IsInsideGameFolders(const std::string& path);
