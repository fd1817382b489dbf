#pragma once
// Lower-casing, cutting paths down to names, and the words of console lines and object commands.
#include <string>
#include <vector>

// A-Z become a-z; every other character stays.
std::string ToLower(const std::string& text);

// Drops everything from the last '.' that is not the final character. The search crosses
// directory separators, so a dot in a folder name counts when the file name has none.
std::string StripExtension(const std::string& path);

// StripExtension, then only what follows the last '\' or '/' that is not the final character.
std::string GetFileTitle(const std::string& path);

// What follows the last '\' or '/', without what follows its last '.'.
std::string GetBaseFileName(const std::string& path);

// Every blank-separated word of the text, in order.
std::vector<std::string> Words(const std::string& text);

// The blank-separated words of an object's text command, from its first 254 characters: at most
// maxWords, and a word longer than a width above 0 goes on as the next word, as scanf's "%<width>s"
// reads it.
std::vector<std::string> CommandWords(const char* line, size_t maxWords = 5, size_t width = 0);
