#pragma once
// Every text the game shows goes through one translation table, loaded from a plain-text file
// of "English text=translation" lines in the "Language" folder.
#include <string>

struct StreamFile;

// The Windows primary language number of the registry value "LANGUAGE" under the machine-wide
// key "Software\Quenmar": 7, 9, 10, 12, 16 or 25; 9 for anything else; 0 without the key.
int ReadLanguageId();
// The language file of a language number, or null (English needs none).
const char* LanguageFileFor(int languageId);
// The setting "Language" when it names a file, else the registry's language file, else the
// setting's default: the game's own English texts.
std::string ChooseLocalizationFile();

// Empties the table, then fills it from the file when a path is given and the file opens.
void LoadLocalization(const char* path);
// The translation of the text, or the text itself; null stays null. A translation stays valid
// until the next LoadLocalization.
const char* Translate(const char* text);
// Marks a text kept in a table and translated where it is shown: the check of the language
// files finds every key by this mark or by a call of Translate or TranslateFormat around it.
constexpr const char* Translatable(const char* text) { return text; }
// Translate for a printf format: a translation is taken only when it asks for the same
// arguments, in the same order, as the format it replaces.
const char* TranslateFormat(const char* format);

// One line through the stream's line reader, without its line feed; null at the end.
char* ReadLineStripNewline(char* buffer, int size, StreamFile* stream);
