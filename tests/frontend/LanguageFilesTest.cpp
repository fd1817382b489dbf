#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "frontend/CTarvaneOptions.h"
#include "frontend/Localization.h"

namespace {

namespace fs = std::filesystem;

// The C literal's text, escapes undone.
std::string Unescaped(const std::string& literal) {
  std::string text;
  for (size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] != '\\' || i + 1 == literal.size()) {
      text += literal[i];
      continue;
    }
    const char escaped = literal[++i];
    text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
  }
  return text;
}

// Every text the game's sources hand to the translation: the literal of a call of Translate or
// TranslateFormat, of the peer's SetLastError (which translates its format), or of a
// Translatable mark on a table entry.
std::set<std::string> TranslatedTexts() {
  const std::regex call(R"re(\b(?:Translate|TranslateFormat|Translatable|SetLastError)\(\s*"((?:[^"\\]|\\.)*)")re");
  std::set<std::string> texts;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(QOR_SOURCE_DIR) / "game")) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream source;
    source << in.rdbuf();
    const std::string code = source.str();
    for (std::sregex_iterator it(code.begin(), code.end(), call), end; it != end; ++it)
      texts.insert(Unescaped((*it)[1].str()));
  }
  return texts;
}

// A key is the text before the first '='; lines the loader skips are left out here too.
std::set<std::string> FileKeys(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::set<std::string> keys;
  for (std::string line; std::getline(in, line);) {
    const size_t equals = line.find('=');
    if (line.empty() || static_cast<unsigned char>(line[0]) > 127 || equals == std::string::npos) continue;
    keys.insert(line.substr(0, equals));
  }
  return keys;
}

fs::path DataPath(const char* enginePath) {
  std::string path = enginePath;
  for (char& c : path)
    if (c == '\\') c = '/';
  return fs::path(QOR_DATA_DIR) / path;
}

class LanguageFiles : public ::testing::Test {
 protected:
  void SetUp() override { fs::current_path(QOR_DATA_DIR); }
  void TearDown() override {
    LoadLocalization(nullptr);
    fs::current_path(m_previous);
  }
  const std::set<std::string> texts = TranslatedTexts();
  fs::path m_previous = fs::current_path();
};

TEST_F(LanguageFiles, TheScanFindsTheTextsOfEveryKindOfCall) {
  for (const char* text : {"Your turn", "Hint: ", "Saving game: %s", "Tutorial\\index.txt", "#Producer", "Queen",
                           "White wins!", "TCP/IP is not installed.", "Drokhan v1.1"})
    EXPECT_TRUE(texts.count(text)) << text;
}

TEST_F(LanguageFiles, EveryKeyOfEveryShippedFileIsATextTheGameTranslates) {
  for (const LanguageChoice& language : kShippedLanguages) {
    const fs::path file = DataPath(language.file);
    ASSERT_TRUE(fs::exists(file)) << file;
    for (const std::string& key : FileKeys(file)) EXPECT_TRUE(texts.count(key)) << language.file << ": '" << key << "'";
  }
}

// English is the language of the keys: its file only renames. Every other file translates
// everything a line can carry (a text with a line feed cannot be a key).
TEST_F(LanguageFiles, EveryOtherLanguageTranslatesEveryTextKeepingFormatsAndHeadings) {
  ASSERT_GT(std::size(kShippedLanguages), 1u);
  for (const LanguageChoice& language : kShippedLanguages) {
    if (language.file == kShippedLanguages[0].file) continue;
    const std::set<std::string> keys = FileKeys(DataPath(language.file));
    LoadLocalization(language.file);
    for (const std::string& text : texts) {
      if (text.find('\n') != std::string::npos) continue;
      EXPECT_TRUE(keys.count(text)) << language.file << " lacks '" << text << "'";
      if (text.find('%') != std::string::npos) {
        EXPECT_NE(TranslateFormat(text.c_str()), text.c_str()) << language.file << ": the format of '" << text << "'";
      }
      if (text[0] == '#') {
        EXPECT_EQ(Translate(text.c_str())[0], '#') << language.file << ": '" << text << "'";
      }
    }
    EXPECT_STREQ(Translate("Drokhan v1.1"), "Quenmar v1.1") << language.file;
  }
}

TEST_F(LanguageFiles, TheEnglishFileGivesTheGameItsOwnTitle) {
  LoadLocalization(kShippedLanguages[0].file);
  EXPECT_STREQ(Translate("Drokhan v1.1"), "Quenmar v1.1");
  EXPECT_STREQ(Translate("Your turn"), "Your turn");
}

}  // namespace
