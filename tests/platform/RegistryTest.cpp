#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ScratchDirectory.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Registry.h"

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_CONFIG_HOME", scratch.Root().c_str(), 1); }
  void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

  static void write(HKEY root, const char* path, const char* name, DWORD type, const std::string& data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()), DWORD(data.size())),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  }

  // The value's data, or the status as text when the read fails.
  static std::string read(HKEY root, const char* path, const char* name, DWORD* type = nullptr) {
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyEx(root, path, 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS) return "status " + std::to_string(status);
    BYTE data[128];
    DWORD size = sizeof data;
    status = RegQueryValueEx(key, name, nullptr, type, data, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return "status " + std::to_string(status);
    return std::string(reinterpret_cast<char*>(data), size);
  }

  ScratchDirectory scratch;
};

}  // namespace

TEST_F(RegistryTest, ValuesSurviveInTheFileStore) {
  const std::string odd("quote\" back\\ line\n\x01\xff", 20);
  write(HKEY_LOCAL_MACHINE, "Software\\Quenmar", "LANGUAGE", REG_SZ, std::string("French", 7));
  write(HKEY_LOCAL_MACHINE, "Software\\Varnelgames\\Drokhan", nullptr, REG_SZ, std::string("default", 8));
  write(HKEY_LOCAL_MACHINE, "Software\\Varnelgames\\Drokhan", "Odd", REG_BINARY, odd);
  EXPECT_TRUE(std::filesystem::exists(scratch.Root() / "quenmar" / "registry.txt"));

  DWORD type = 0;
  EXPECT_EQ(read(HKEY_LOCAL_MACHINE, "SOFTWARE\\quenmar", "language", &type), std::string("French", 7));
  EXPECT_EQ(type, DWORD(REG_SZ));
  EXPECT_EQ(read(HKEY_LOCAL_MACHINE, "Software\\Varnelgames\\Drokhan", ""), std::string("default", 8));
  EXPECT_EQ(read(HKEY_LOCAL_MACHINE, "Software\\Varnelgames\\Drokhan", "Odd", &type), odd);
  EXPECT_EQ(type, DWORD(REG_BINARY));
  write(HKEY_LOCAL_MACHINE, "Software\\Quenmar", "Language", REG_SZ, std::string("German", 7));
  EXPECT_EQ(read(HKEY_LOCAL_MACHINE, "Software\\Quenmar", "LANGUAGE"), std::string("German", 7));
}

TEST_F(RegistryTest, MissingKeysAndValuesAreNotFound) {
  write(HKEY_LOCAL_MACHINE, "Software\\Quenmar", "LANGUAGE", REG_SZ, "x");
  EXPECT_EQ(read(HKEY_LOCAL_MACHINE, "Software\\Nothing", "LANGUAGE"), "status 2");
  EXPECT_EQ(read(HKEY_LOCAL_MACHINE, "Software\\Quenmar", "Other"), "status 2");
  EXPECT_EQ(read(HKEY_CURRENT_USER, "Software\\Quenmar", "LANGUAGE"), "status 2");
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Quenmar", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                           &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Quenmar", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                           &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
  RegCloseKey(key);
}

TEST_F(RegistryTest, QueriesReportTheSizeTheDataNeeds) {
  write(HKEY_LOCAL_MACHINE, "Software\\Quenmar", "LANGUAGE", REG_SZ, std::string("Italian", 8));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quenmar", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueEx(key, "LANGUAGE", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 8u);
  BYTE small[4];
  size = sizeof small;
  EXPECT_EQ(RegQueryValueEx(key, "LANGUAGE", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 8u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, FallsBackToTheHomeConfigFolder) {
  unsetenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  std::string saved = home ? home : "";
  setenv("HOME", scratch.Root().c_str(), 1);
  write(HKEY_CURRENT_USER, "Software\\Quenmar", "x", REG_SZ, "1");
  EXPECT_TRUE(std::filesystem::exists(scratch.Root() / ".config" / "quenmar" / "registry.txt"));
  setenv("HOME", saved.c_str(), 1);
}
