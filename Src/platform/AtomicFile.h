#pragma once
// Whole-file reads and replacing writes for the files a player makes (INI files, the registry,
// maps, caches), and the removal of what such a write leaves when its process is killed half-way.
// Paths are disk paths; errors are left in errno.
#include <chrono>
#include <string>

// The file's bytes. A missing file reads as empty with `exists` false and succeeds; any other
// failure returns false.
bool ReadWholeFile(const std::string& path, std::string& content, bool& exists);

// Writes `content` to a temporary file beside `path` and renames it over `path`, so readers see
// either the old or the new file, never a part. A symbolic link is followed; the permissions of
// an existing file are kept.
bool ReplaceFile(const std::string& path, const std::string& content);

// Removes the temporaries that ReplaceFile left beside `path` (a link is followed as the write
// follows it), or beside the files of `folder` whose names match `pattern` (wildcards * and ?,
// any case): only files named "NAME.tmpPID.N" whose process no longer runs. A running process's
// temporary is its write in progress, in this copy of the game or another, and stays.
void RemoveReplaceLeftovers(const std::string& path);
void RemoveReplaceLeftovers(const std::string& folder, const std::string& pattern);

// Removes the files of `folder` matching `pattern` that were last written at least `age` away
// from now; a younger one may be a write in progress in another copy of the game.
void RemoveStaleFiles(const std::string& folder, const std::string& pattern, std::chrono::seconds age);
