/*
 * Checks how a language file is read into the translation table, when a translated format is
 * accepted and which file the settings choose. Each test gets a scratch directory, named by
 * XDG_CONFIG_HOME, with a small French file in it; the tests load that file and look texts up. The
 * table is shared by the whole program and each load replaces it, so TearDown empties it for the
 * next test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../platform/ScratchDirectory.h"
#include "frontend/Localization.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Registry.h"
#include "core/qorScene.h"

namespace {

// Written as a translator's editor would: Windows line ends and an encoding signature.
const char kFrench[] =
    "\xEF\xBB\xBFYour turn=signature line\r\n"
    "Your turn=A vous de jouer\r\n"
    " Hint: =Indice avec blanc\r\n"
    "Hint: =Indice : \r\n"
    "a=b=c\r\n"
    "\r\n"
    "no equals sign here\r\n"
    "\xC9t\xE9=skipped\r\n"
    "Ok=D'accord\r\n"
    "Ok=Bien\r\n"
    "Saving game: %s=Sauvegarde : %s\r\n"
    "Moves: %d=Coups : %s\r\n"
    "Last line=sans fin de ligne";

class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", scratch.Root().c_str(), 1);
    std::filesystem::create_directories(scratch.Root() / "Language");
    ScratchDirectory::Write(scratch.Root() / "Language" / "French.txt", kFrench);
  }
  void TearDown() override {
    LoadLocalization(nullptr);
    unsetenv("XDG_CONFIG_HOME");
  }

  // The size passed counts the closing NUL, which belongs to the data of a REG_SZ value. A failing
  // ASSERT leaves only this helper, not the test that called it.
  static void SetRegistryLanguage(DWORD type, const std::string& data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quenmar", 0, nullptr,
                             REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, "LANGUAGE", 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                  static_cast<DWORD>(data.size() + 1));
    RegCloseKey(key);
  }

  ScratchDirectory scratch;
};

}  // namespace

TEST_F(LocalizationTest, TranslatesKeysOfTheFileAndFallsBackToTheKey) {
  // The file was written as Language/French.txt, so this load also shows that case and the kind of
  // slash do not matter. The cases follow from its lines: the first, with the signature, is
  // skipped, blanks belong to the key, a line splits at its first '=' and the later of two "Ok"
  // lines wins.
  LoadLocalization("language\\FRENCH.TXT");
  struct Case {
    const char* key;
    const char* expected;
  } cases[] = {
      {"Your turn", "A vous de jouer"},
      {"your turn", "your turn"},
      {" Hint: ", "Indice avec blanc"},
      {"Hint: ", "Indice : "},
      {"Hint:", "Hint:"},
      {"a", "b=c"},
      {"no equals sign here", "no equals sign here"},
      {"\xC9t\xE9", "\xC9t\xE9"},
      {"Ok", "Bien"},
      {"Last line", "sans fin de ligne"},
      {"Quit", "Quit"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(Translate(c.key), c.expected) << c.key;
  EXPECT_EQ(Translate(nullptr), nullptr);
}

TEST_F(LocalizationTest, FormatsAreTranslatedOnlyWhenTheyAskForTheSameArguments) {
  LoadLocalization("Language\\French.txt");
  EXPECT_STREQ(TranslateFormat("Saving game: %s"), "Sauvegarde : %s");
  // The table does hold this translation, and Translate returns it. TranslateFormat must not: its
  // %s would make printf read the number passed for %d as a pointer.
  EXPECT_STREQ(Translate("Moves: %d"), "Coups : %s");
  EXPECT_STREQ(TranslateFormat("Moves: %d"), "Moves: %d");
  EXPECT_STREQ(TranslateFormat("Your turn"), "A vous de jouer");
}

// The first four keep their English text. The last is translated, as %% takes no argument and both
// sides ask for a single %d.
TEST_F(LocalizationTest, TranslationsEndingInsideAConversionKeepTheEnglishFormat) {
  LoadLocalization(QOR_FIXTURES_DIR "/language/unfinished.txt");
  const struct {
    const char* format;
    const char* expected;
  } cases[] = {
      {"Saving game: %s", "Saving game: %s"},
      {"Moves: %d", "Moves: %d"},
      {"Score %d", "Score %d"},
      {"Time %d", "Time %d"},
      {"Loaded %d%%", "Charg\xE9 %d%%"},
  };
  for (const auto& c : cases) EXPECT_STREQ(TranslateFormat(c.format), c.expected) << c.format;
}

TEST_F(LocalizationTest, LoadingAgainOrNothingEmptiesTheTable) {
  LoadLocalization("Language\\French.txt");
  ASSERT_STREQ(Translate("Ok"), "Bien");
  // A file that cannot be found still clears what the previous load left.
  LoadLocalization("Language\\Missing.txt");
  EXPECT_STREQ(Translate("Ok"), "Ok");
  LoadLocalization("Language\\French.txt");
  LoadLocalization(nullptr);
  EXPECT_STREQ(Translate("Ok"), "Ok");
}

TEST_F(LocalizationTest, TheRegistryLanguageChoosesTheFile) {
  qorScene scene;
  // Has to run before the first SetRegistryLanguage, as it needs the key to be absent. No key
  // gives 0, while a key with an unknown name, a wrong type or an overlong value gives 9, the same
  // as English.
  EXPECT_EQ(ReadLanguageId(), 0) << "no key";
  EXPECT_EQ(ChooseLocalizationFile(), "Language\\English.txt") << "the shipped Config.ini's language";
  struct Case {
    DWORD type;
    std::string value;
    int id;
  } cases[] = {
      {REG_SZ, "Deutsch", 7},        {REG_SZ, "u.s. english", 9},
      {REG_SZ, "ESPA\xF1OL", 10},    {REG_SZ, "fRAN\xE7" "AIS", 12},
      {REG_SZ, "Italiano", 16},      {REG_SZ, "Russian", 25},
      {REG_SZ, "Klingon", 9},        {REG_BINARY, "Deutsch", 9},
      {REG_SZ, std::string(300, 'x'), 9},
  };
  for (const Case& c : cases) {
    SetRegistryLanguage(c.type, c.value);
    EXPECT_EQ(ReadLanguageId(), c.id) << c.value;
  }
  // The literal is split because a hex escape takes in all the hex digits that follow, and the "a"
  // of "ais" is one.
  SetRegistryLanguage(REG_SZ, "Fran\xE7" "ais");
  EXPECT_EQ(ChooseLocalizationFile(), "Language\\French.txt");
  SetRegistryLanguage(REG_SZ, "Deutsch");
  EXPECT_EQ(ChooseLocalizationFile(), "Language\\Deutch.txt");
  // The registry still says Deutsch here, so this shows that the setting goes first.
  scene.SetSetting("Language", "Language\\Custom.txt");
  EXPECT_EQ(ChooseLocalizationFile(), "Language\\Custom.txt");
  EXPECT_EQ(LanguageFileFor(9), nullptr);
}
