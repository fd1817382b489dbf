#pragma once
// Every engine path is Windows-style: backslashes, ".\" prefixes, any letter case, and names in
// the ANSI code page (Windows-1252), as the platform's file functions take them. This is the one
// place that maps such a path onto the Linux file system, whose names are UTF-8; all file access
// goes through it, and every name the file functions give back is in the code page again.
#include <string>

// The path on disk for a Windows-style path. Each existing component is matched
// case-insensitively against its directory; components that do not exist yet are kept as given,
// in UTF-8, so the result also names a file or folder about to be created. A component that is
// already a name on disk byte for byte (a disk path handed in by a tool) is taken as it stands.
std::string ResolvePath(const std::string& windowsPath);

// The UTF-8 name on disk for a name in the code page.
std::string AnsiToDiskName(const std::string& ansi);
// The code page's name for a name on disk, '?' for each character the code page lacks. A name
// that is no UTF-8 was written in a single-byte code page and is given as it stands.
std::string DiskNameToAnsi(const std::string& disk);
// The code page's name for the file `disk` of the disk folder `folder`, when ResolvePath opens
// that very file by it again: false when the code page lacks one of its characters, when it holds
// a separator, or when the name opens another file of the folder first (a Latin-1 name beside
// its UTF-8 twin).
bool ShowDiskName(const std::string& folder, const std::string& disk, std::string& ansi);

// Whether the disk path still lies inside the working directory once the symbolic links of its
// folders that exist are followed; what does not exist yet would be made below them.
bool LiesInsideWorkingDirectory(const std::string& diskPath);

// The path with '/' separators and no "." components, not looked up on disk.
std::string NormalizePath(const std::string& windowsPath);
