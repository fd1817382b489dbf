#pragma once
// Paths that outside input gives: archive members, and files that scripts write.
#include <string>

// A relative path that stays inside the working directory, the game's folders: not empty, not
// absolute (no leading separator or drive letter) and with no ".." component.
bool IsInsideGameFolders(const std::string& path);

// The disk path of a file the game writes where a script or a setting names it: empty when the
// name leads outside the game's folders, or a symbolic link on its way does.
std::string GameWritePath(const std::string& path);
