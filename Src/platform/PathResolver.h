#pragma once
// Every engine path is Windows-style: backslashes, ".\" prefixes and any letter case. This is the
// one place that maps such a path onto the Linux file system; all file access goes through it.
#include <string>

// The path on disk for a Windows-style path. Each existing component is matched
// case-insensitively against its directory; components that do not exist yet are kept as given,
// so the result also names a file or folder about to be created.
std::string ResolvePath(const std::string& windowsPath);

// The path with '/' separators and no "." components, not looked up on disk.
std::string NormalizePath(const std::string& windowsPath);
