#pragma once
// Whole-file reads and replacing writes for the small text stores of the stand-ins (INI files,
// the registry). Paths are disk paths; errors are left in errno.
#include <string>

// The file's bytes. A missing file reads as empty with `exists` false and succeeds; any other
// failure returns false.
bool ReadWholeFile(const std::string& path, std::string& content, bool& exists);

// Writes `content` to a temporary file beside `path` and renames it over `path`, so readers see
// either the old or the new file, never a part. A symbolic link is followed; the permissions of
// an existing file are kept.
bool ReplaceFile(const std::string& path, const std::string& content);
