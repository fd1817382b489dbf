/*
 * Checks the Win32-style file calls and crt::fopen against real files on disk. Tests build on the
 * fixture's folder of saved games or on an Ablage folder of their own, act through the emulated
 * calls, then look at the outcome through std::filesystem or the file's contents. The later tests
 * make each file hold a text that identifies it, so reading it back shows which file a name really
 * opened. Failing calls are checked by their last error, which has to be read before another call
 * can change it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ScratchDirectory.h"
#include "platform/crt/CrtFile.h"
#include "platform/win32/Directories.h"
#include "platform/win32/FileOperations.h"
#include "platform/win32/FileSearch.h"
#include "platform/win32/LastError.h"
#include "platform/win32/ProgramLaunch.h"

namespace fs = std::filesystem;

namespace {

// Names found for a pattern, or the error code as text.
std::vector<std::string> find(const char* pattern) {
  WIN32_FIND_DATA data;
  HANDLE search = FindFirstFile(pattern, &data);
  // The error becomes a one-element list, so a test can compare a failed search and a successful
  // one in the same way.
  if (search == INVALID_HANDLE_VALUE) return {"error " + std::to_string(GetLastError())};
  std::vector<std::string> names;
  // FindFirstFile has already filled in the first match, so it is stored before the first
  // FindNextFile overwrites data.
  do names.push_back(data.cFileName);
  while (FindNextFile(search, &data));
  // FindNextFile returns false both at the end and on a failure; only this code tells them apart.
  // It is read before FindClose, which may set another.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(search));
  return names;
}

// A launched program runs alongside the test, so its file may come late: up to 500 waits of 10 ms,
// about five seconds, then a last look decides.
bool appears(const fs::path& path) {
  for (int i = 0; i < 500 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return fs::exists(path);
}

class FileSystemTest : public ::testing::Test {
 protected:
  // The names differ in case, one match is a folder, and b.pgnx is a near miss that "*.pgn" must
  // leave out.
  void SetUp() override {
    fs::create_directories("saved games/c.pgn");
    ScratchDirectory::Write("saved games/b.pgn", "12345");
    ScratchDirectory::Write("saved games/A.PGN", "");
    ScratchDirectory::Write("saved games/notes.txt", "");
    ScratchDirectory::Write("saved games/b.pgnx", "");
  }
  ScratchDirectory scratch;
};

}  // namespace

TEST_F(FileSystemTest, FindsMatchesIgnoringCaseInNameOrder) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(find("Saved Games/*.pgn"), (Names{"A.PGN", "b.pgn", "c.pgn"}));
  EXPECT_EQ(find("SAVED GAMES\\?.PGN"), (Names{"A.PGN", "b.pgn", "c.pgn"}));
  EXPECT_EQ(find("Saved Games\\*.*"), (Names{".", "..", "A.PGN", "b.pgn", "b.pgnx", "c.pgn", "notes.txt"}));
  // Error 2 means the folder exists but nothing in it matches; error 3 means the folder itself is
  // missing.
  EXPECT_EQ(find("Saved Games/*.qorm"), (Names{"error 2"}));
  EXPECT_EQ(find("EditorMaps/*.qorm"), (Names{"error 3"}));
}

TEST_F(FileSystemTest, ReportsAttributesAndSizes) {
  WIN32_FIND_DATA data;
  HANDLE search = FindFirstFile("saved games\\b.PGN", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.dwFileAttributes, DWORD(FILE_ATTRIBUTE_NORMAL));
  // A pattern without wildcards names one file, so the search is already at its end.
  EXPECT_FALSE(FindNextFile(search, &data));
  FindClose(search);
  search = FindFirstFile("saved games\\c.pgn", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  FindClose(search);
  // Closing a handle a second time must be reported as a failure.
  EXPECT_FALSE(FindClose(search));
}

TEST_F(FileSystemTest, CreatesFoldersOnce) {
  EXPECT_FALSE(CreateDirectory("Saved Games", nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(CreateDirectory("Saved Games\\Old", nullptr));
  EXPECT_TRUE(fs::is_directory("saved games/Old"));
  // Only the last folder of a path is created, so missing parents are an error.
  EXPECT_FALSE(CreateDirectory("No\\Such\\Parent", nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileSystemTest, NamesTheWorkingDirectoryAndFullPaths) {
  std::string here = fs::current_path().string();
  char buffer[4096];
  EXPECT_EQ(GetCurrentDirectory(sizeof buffer, buffer), here.size());
  EXPECT_EQ(buffer, here);
  // When the buffer is too small, the result is the size needed including the terminating null,
  // hence one more than the length returned on success.
  EXPECT_EQ(GetCurrentDirectory(4, buffer), here.size() + 1);
  LPSTR filePart = nullptr;
  // The ".\" is dropped and "/Config.ini" adds 11 characters. The file need not exist.
  EXPECT_EQ(GetFullPathName(".\\Config.ini", sizeof buffer, buffer, &filePart), here.size() + 11);
  EXPECT_EQ(std::string(buffer), here + "/Config.ini");
  EXPECT_STREQ(filePart, "Config.ini");
}

TEST_F(FileSystemTest, LaunchesProgramsWithArgumentsAndNoShell) {
  // Results above 31 mean success. A shell would split at the semicolon and make a file "a"; here
  // "a;touch" has to arrive as one argument.
  EXPECT_GT(WinExec("touch \"made by launch.txt\" a;touch", SW_HIDE), 31u);
  EXPECT_TRUE(appears("made by launch.txt"));
  EXPECT_TRUE(appears("a;touch"));
  EXPECT_GT(WinExec("touch say\\\"hi\\\"", SW_HIDE), 31u);
  EXPECT_TRUE(appears("say\"hi\""));
  EXPECT_EQ(WinExec("no-such-program-anywhere", SW_HIDE), UINT(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(WinExec("", SW_HIDE), UINT(ERROR_FILE_NOT_FOUND));
}

namespace {
std::string ReadThrough(const std::string& path) {
  FILE* file = crt::fopen(path.c_str(), "rb");
  if (!file) return "(does not open)";
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}
}  // namespace

// A file manager names files in UTF-8; the file functions speak the ANSI code page, so every name
// found reads as it should and opens again by the name found.
TEST_F(FileSystemTest, NamesOnDiskInUtf8AreGivenAndTakenInTheCodePage) {
  // Some literals are split because \x takes in every hex digit that follows: the b of "bung"
  // would otherwise join \xDC.
  const struct {
    const char* disk;
    const char* ansi;
  } names[] = {
      {"\xC3\x9C" "bung Gr\xC3\xB6\xC3\x9F" "e.pgn", "\xDC" "bung Gr\xF6\xDF" "e.pgn"},
      {"\xE2\x82\xAC" "100.pgn", "\x80" "100.pgn"},
      {"caf\xE9.pgn", "caf\xE9.pgn"},  // made in a single-byte code page: as it stands
  };
  fs::create_directories("Ablage");
  std::vector<std::string> expected;
  for (const auto& name : names) {
    ScratchDirectory::Write(fs::path("Ablage") / name.disk, name.disk);
    expected.push_back(name.ansi);
  }
  std::vector<std::string> found = find("ablage\\*.PGN");
  // Both lists are sorted, so this test does not depend on the order of the search.
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  for (const auto& name : names) EXPECT_EQ(ReadThrough(std::string("Ablage\\") + name.ansi), name.disk) << name.ansi;

  // Made, renamed and deleted by names in the code page, on disk in UTF-8.
  FILE* made = crt::fopen("Ablage\\Neu \xC4.pgn", "wb");
  ASSERT_NE(made, nullptr);
  std::fputs("neu", made);
  std::fclose(made);
  EXPECT_TRUE(fs::exists("Ablage/Neu \xC3\x84.pgn"));
  // Without the replace flag an existing target stops the move and the source stays, so the next
  // call can still move it.
  EXPECT_FALSE(MoveFileEx("Ablage\\Neu \xC4.pgn", "Ablage\\\x80" "100.pgn", 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(MoveFileEx("Ablage\\Neu \xC4.pgn", "Ablage\\\x80" "100.pgn", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ScratchDirectory::Read("Ablage/\xE2\x82\xAC" "100.pgn"), "neu");
  EXPECT_FALSE(fs::exists("Ablage/Neu \xC3\x84.pgn"));
  EXPECT_TRUE(DeleteFile("Ablage\\caf\xE9.pgn"));
  EXPECT_FALSE(fs::exists("Ablage/caf\xE9.pgn"));
  EXPECT_FALSE(DeleteFile("Ablage\\caf\xE9.pgn"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

  EXPECT_TRUE(CreateDirectory("Ablage\\\xC4lter", nullptr));
  ASSERT_TRUE(fs::is_directory("Ablage/\xC3\x84lter"));
  // Relative paths now start from this folder, so this step comes last.
  fs::current_path("Ablage/\xC3\x84lter");
  char here[4096];
  ASSERT_GT(GetCurrentDirectory(sizeof here, here), 0u);
  EXPECT_EQ(std::string(here).substr(std::string(here).rfind('/')), "/\xC4lter");
}


// "caf\xC3\xA9" in the code page is "caf\u00C3\u00A9": its bytes spell the disk's UTF-8 "caf\u00E9", which
// it must neither open nor overwrite.
TEST_F(FileSystemTest, ACodePageNameWhoseBytesAreAnotherUtf8NameMakesItsOwnFile) {
  fs::create_directories("Ablage");
  ScratchDirectory::Write("Ablage/caf\xC3\xA9.pgn", "earlier");
  EXPECT_EQ(ReadThrough("Ablage\\caf\xC3\xA9.pgn"), "(does not open)");
  FILE* made = crt::fopen("Ablage\\caf\xC3\xA9.pgn", "wb");
  ASSERT_NE(made, nullptr);
  std::fputs("new", made);
  std::fclose(made);
  EXPECT_EQ(ScratchDirectory::Read("Ablage/caf\xC3\xA9.pgn"), "earlier");
  // Each character is converted by itself: C3 becomes C3 83 and A9 becomes C2 A9.
  EXPECT_EQ(ScratchDirectory::Read("Ablage/caf\xC3\x83\xC2\xA9.pgn"), "new");
  EXPECT_EQ(ReadThrough("Ablage\\caf\xE9.pgn"), "earlier");
}

// A name is found only when the name given opens that same file again: not when the code page
// lacks a character ("??" would stand for every such name), holds a separator, or names a twin.
TEST_F(FileSystemTest, OnlyNamesThatOpenTheirOwnFileAgainAreFound) {
  // A.pgn and a.pgn are both expected, so an exact match must win over one that ignores case.
  const struct {
    const char* disk;
    const char* found;  // null: not found
  } names[] = {
      {"\xE6\x97\xA5\xE6\x9C\xAC.pgn", nullptr},
      {"\xE4\xB8\xAD\xE5\x9B\xBD.pgn", nullptr},
      {"\xC3\x83\xC2\xA9\xE6\x97\xA5.pgn", nullptr},  // Latin-1 letters, then one beyond
      {"caf\xC3\xA9.pgn", "caf\xE9.pgn"},
      {"caf\xE9.pgn", nullptr},  // Latin-1: its name opens its UTF-8 twin
      {"a\\b.pgn", nullptr},
      {"..\\..\\outside.pgn", nullptr},
      {"\\\xC3\x9C" "bung.pgn", nullptr},  // opens the one without the backslash
      {"\xC3\x9C" "bung.pgn", "\xDC" "bung.pgn"},
      {"\\only-leading.pgn", nullptr},
      {"\xC3\xA9?.pgn", "\xE9?.pgn"},
      {"A.pgn", "A.pgn"},
      {"a.pgn", "a.pgn"},
      {" .pgn", " .pgn"},
      {"\\", nullptr},
  };
  fs::create_directories("Ablage");
  std::vector<std::string> expected = {".", ".."};
  for (const auto& name : names) {
    // On disk a backslash is an ordinary character, so even "..\..\outside.pgn" is a single file
    // inside Ablage.
    ScratchDirectory::Write(fs::path("Ablage") / name.disk, name.disk);
    if (name.found) expected.push_back(name.found);
  }
  std::vector<std::string> found = find("Ablage\\*.*");
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  for (const auto& name : names) {
    if (!name.found) continue;
    EXPECT_EQ(ReadThrough(std::string("Ablage\\") + name.found), name.disk) << name.found;
  }
  EXPECT_EQ(ReadThrough("Ablage\\??.pgn"), "(does not open)");
}
