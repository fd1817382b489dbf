/*
 * Compares the shipped language files with the texts that the game's sources hand to the
 * translation. The sources are scanned as plain text: regular expressions find the calls, and a
 * list of parameters still to trace leads from a call with a variable back to the callers that
 * pass the literals. The fixture holds the resulting set, and the tests check it against the keys
 * of the files in both directions, loading a file where the translated text itself matters.
 * Loading fills a table that outlives a test, and the fixture also changes the working directory,
 * so TearDown undoes both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "frontend/CTarvaneOptions.h"
#include "frontend/Localization.h"

namespace {

namespace fs = std::filesystem;

// The C literal's text, escapes undone.
std::string unescaped(const std::string& literal) {
  // Only \n and \t become other characters; after any other backslash the next character stands
  // for itself, so the source text Tutorial\\index.txt comes out with a single backslash, as the
  // running game sees it.
  std::string text;
  for (size_t i = 0; i < literal.size(); ++i) {
    // A backslash that ends the text has nothing to escape and is copied, which also keeps the
    // read of the next character inside the string.
    if (literal[i] != '\\' || i + 1 == literal.size()) {
      text += literal[i];
      continue;
    }
    const char escaped = literal[++i];
    text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
  }
  return text;
}

std::vector<std::string> gameSources() {
  std::vector<std::string> sources;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(QOR_SOURCE_DIR) / "game")) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream code;
    code << in.rdbuf();
    sources.push_back(code.str());
  }
  return sources;
}

// The arguments of the call whose "(" is at `open`, as they stand, split at the commas between
// them.
std::vector<std::string> Arguments(const std::string& code, size_t open) {
  // Starting with one empty entry means that empty parentheses give one empty argument, not none.
  // Blanks are kept: (a, g(b, c)) gives "a" and " g(b, c)".
  std::vector<std::string> arguments(1);
  int depth = 0;
  for (size_t i = open + 1; i < code.size(); ++i) {
    const char c = code[i];
    // Quoted text is copied whole, so a comma or bracket inside it neither splits an argument nor
    // changes the depth. Skipping the character after a backslash keeps an escaped quote from
    // ending the literal early.
    if (c == '"' || c == '\'') {
      const size_t start = i;
      for (++i; i < code.size() && code[i] != c; ++i)
        if (code[i] == '\\') ++i;
      arguments.back() += code.substr(start, i - start + 1);
      continue;
    }
    // This test has to precede the counting below: at depth 0 the bracket closes the call itself,
    // and counting it would take the depth to -1 and run on into the code behind the call.
    if (depth == 0 && c == ')') break;
    if (depth == 0 && c == ',') {
      arguments.emplace_back();
      continue;
    }
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') --depth;
    arguments.back() += c;
  }
  return arguments;
}

// The text of an argument made of string literals only ("a" "b" joined), escapes undone.
std::optional<std::string> literalText(const std::string& argument) {
  static const std::regex literal(R"re(\s*"((?:[^"\\]|\\.)*)")re");
  std::string text;
  auto rest = argument.cbegin();
  // With match_continuous each literal must begin exactly where the last one ended, so for "a" + x
  // the loop stops after "a" instead of searching ahead for a later literal.
  for (std::smatch match; std::regex_search(rest, argument.cend(), match, literal, std::regex_constants::match_continuous);
       rest = match.suffix().first)
    text += unescaped(match[1].str());
  // No literal at all, or anything but blanks after the last one, gives none. An argument of ""
  // still gives a text, the empty one.
  if (rest == argument.cbegin() || std::find_if_not(rest, argument.cend(), ::isspace) != argument.cend()) return {};
  return text;
}

// A parameter known by its function's name and its position from 0. The class of the function is
// not recorded, so functions of one name share an entry; the ordering is what std::set needs to
// hold them.
struct Forwarded {
  std::string function;
  size_t position;
  bool operator<(const Forwarded& other) const {
    return std::tie(function, position) < std::tie(other.function, other.position);
  }
};

// The function around `at` and the position of `parameter` in its parameter list; none when the
// name is not one of its parameters.
std::optional<Forwarded> enclosingParameter(const std::string& code, size_t at, const std::string& parameter) {
  // The opening brace sets a definition apart from a declaration or a plain call, and the
  // lookahead keeps statements such as "if (x) {" from passing for functions.
  static const std::regex header(
      R"re(\b(?!(?:if|for|while|switch|catch)\b)(\w+)\s*\(([^()]*)\)\s*(?:const\s*)?(?:override\s*)?\{)re");
  std::optional<Forwarded> found;
  const auto end = code.cbegin() + static_cast<std::ptrdiff_t>(at);
  // Only the code before `at` is searched, so the last header found is the nearest one above the
  // call.
  for (std::sregex_iterator it(code.cbegin(), end, header), last; it != last; ++it) {
    const std::vector<std::string> parameters = Arguments("(" + (*it)[2].str() + ")", 0);
    // Each header starts afresh; otherwise a parameter of the same name in an earlier function
    // would be taken for the one in use.
    found.reset();
    // The name must end the parameter or stand before a default value: "const char* text =
    // nullptr" matches `text`, while "const char* context" does not.
    for (size_t i = 0; i < parameters.size(); ++i)
      if (std::regex_search(parameters[i], std::regex("\\b" + parameter + "\\s*(=.*)?$"))) found = {(*it)[1].str(), i};
  }
  return found;
}

// Every text the game's sources hand to the translation: the literal of a call of Translate or
// TranslateFormat or of a Translatable mark on a table entry, and the literals that callers pass
// to a parameter that reaches such a call, however many functions it passes through.
std::set<std::string> translatedTexts() {
  const std::vector<std::string> sources = gameSources();
  const std::regex literalCall(R"re(\b(?:Translate|TranslateFormat|Translatable)\(\s*"((?:[^"\\]|\\.)*)")re");
  const std::regex namedCall(R"re(\b(?:Translate|TranslateFormat)\(\s*(\w+)\s*\))re");
  std::set<std::string> texts;
  std::vector<Forwarded> pending;
  // A parameter enters the pending list only the first time it is met, so functions that call
  // themselves or each other cannot keep the search going for ever.
  std::set<Forwarded> followed;
  auto follow = [&](const std::string& code, size_t at, const std::string& name) {
    if (std::optional<Forwarded> parameter = enclosingParameter(code, at, name))
      if (followed.insert(*parameter).second) pending.push_back(*parameter);
  };
  for (const std::string& code : sources) {
    for (std::sregex_iterator it(code.begin(), code.end(), literalCall), end; it != end; ++it)
      texts.insert(unescaped((*it)[1].str()));
    for (std::sregex_iterator it(code.begin(), code.end(), namedCall), end; it != end; ++it)
      follow(code, static_cast<size_t>(it->position()), (*it)[1].str());
  }
  // If Show(text) calls Draw(text) and Draw calls Translate(text), Draw's parameter 0 is traced
  // first; its call inside Show passes a bare name, which adds Show's parameter 0, and the
  // literals given to Show are then collected.
  while (!pending.empty()) {
    const Forwarded parameter = pending.back();
    pending.pop_back();
    // The pattern also finds the function's own definition, where the "argument" is a type with a
    // name, neither a literal nor a single word, and so adds nothing.
    const std::regex call("\\b" + parameter.function + "\\s*\\(");
    for (const std::string& code : sources) {
      for (std::sregex_iterator it(code.begin(), code.end(), call), end; it != end; ++it) {
        const size_t open = static_cast<size_t>(it->position() + it->length() - 1);
        const std::vector<std::string> arguments = Arguments(code, open);
        // A call may leave out arguments that have defaults, or belong to a shorter overload.
        if (parameter.position >= arguments.size()) continue;
        const std::string& argument = arguments[parameter.position];
        if (std::optional<std::string> text = literalText(argument)) {
          texts.insert(*text);
        } else if (std::smatch name; std::regex_match(argument, name, std::regex(R"re(\s*(\w+)\s*)re"))) {
          follow(code, open, name[1].str());
        }
      }
    }
  }
  return texts;
}

// A key is the text before the first '='; lines the loader skips are left out here too.
std::set<std::string> fileKeys(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::set<std::string> keys;
  for (std::string line; std::getline(in, line);) {
    const size_t equals = line.find('=');
    // The cast is needed where char is signed, since a byte such as 0xEF would otherwise be
    // negative and never exceed 127. Testing for an empty line first guards the read of its first
    // character.
    if (line.empty() || static_cast<unsigned char>(line[0]) > 127 || equals == std::string::npos) continue;
    keys.insert(line.substr(0, equals));
  }
  return keys;
}

// The game's paths use backslashes, which are ordinary characters in a file name on Linux, so they
// are turned before the path is joined to the data directory.
fs::path dataPath(const char* enginePath) {
  std::string path = enginePath;
  for (char& c : path)
    if (c == '\\') c = '/';
  return fs::path(QOR_DATA_DIR) / path;
}

// A new fixture object is made for each test, so the scan runs anew each time. Members are
// initialised before SetUp, which is why m_previous still gets the directory the test program was
// in.
class LanguageFiles : public ::testing::Test {
 protected:
  void SetUp() override { fs::current_path(QOR_DATA_DIR); }
  void TearDown() override {
    LoadLocalization(nullptr);
    fs::current_path(m_previous);
  }
  const std::set<std::string> texts = translatedTexts();
  fs::path m_previous = fs::current_path();
};

// Guards the other tests: a scan that found nothing would leave the loop over the texts below with
// nothing to compare, and it would pass.
TEST_F(LanguageFiles, TheScanFindsTheTextsOfEveryKindOfCall) {
  for (const char* text : {"Your turn", "Hint: ", "Saving game: %s", "Tutorial\\index.txt", "#Producer", "Queen",
                           "White wins!", "TCP/IP is not installed.", "Drokhan v1.1", "Black:", "White:"})
    EXPECT_TRUE(texts.count(text)) << text;
}

TEST_F(LanguageFiles, EveryKeyOfEveryShippedFileIsATextTheGameTranslates) {
  for (const LanguageChoice& language : kShippedLanguages) {
    const fs::path file = dataPath(language.file);
    ASSERT_TRUE(fs::exists(file)) << file;
    for (const std::string& key : fileKeys(file)) EXPECT_TRUE(texts.count(key)) << language.file << ": '" << key << "'";
  }
}

TEST_F(LanguageFiles, TheOptionsOfferEveryFileTheGameShips) {
  std::set<std::string> offered;
  for (const LanguageChoice& language : kShippedLanguages) offered.insert(dataPath(language.file).filename().string());
  // Only file names are compared, and whatever lies in the directory counts, so a stray file there
  // fails the test too.
  for (const auto& entry : fs::directory_iterator(fs::path(QOR_DATA_DIR) / "Language"))
    EXPECT_TRUE(offered.count(entry.path().filename().string())) << entry.path();
}

// English is the language of the keys: its file only renames. Every other file translates
// everything a line can carry (a text with a line feed cannot be a key).
TEST_F(LanguageFiles, EveryOtherLanguageTranslatesEveryTextKeepingFormatsAndHeadings) {
  // With the English file alone the loop would skip its only entry and check nothing.
  ASSERT_GT(std::size(kShippedLanguages), 1u);
  for (const LanguageChoice& language : kShippedLanguages) {
    if (language.file == kShippedLanguages[0].file) continue;
    const std::set<std::string> keys = fileKeys(dataPath(language.file));
    LoadLocalization(language.file);
    for (const std::string& text : texts) {
      if (text.find('\n') != std::string::npos) continue;
      EXPECT_TRUE(keys.count(text)) << language.file << " lacks '" << text << "'";
      // EXPECT_NE on two char pointers compares addresses, not letters: getting the key's own
      // pointer back means the translated format was refused, while a translation spelled like its
      // key still passes.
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
