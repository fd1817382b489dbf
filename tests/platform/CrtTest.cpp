#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "platform/crt/CrtString.h"
#include "platform/crt/Rand.h"

TEST(Rand, FollowsTheWindowsSequence) {
  crt::srand(1);
  EXPECT_EQ(crt::rand(), 41);
  EXPECT_EQ(crt::rand(), 18467);
  EXPECT_EQ(crt::rand(), 6334);
}

TEST(Rand, EachThreadStartsFromSeedOne) {
  crt::srand(12345);
  crt::rand();
  int first = -1;
  std::thread worker([&] { first = crt::rand(); });
  worker.join();
  EXPECT_EQ(first, 41);
}

TEST(Rand, StaysInRange) {
  crt::srand(7);
  for (int i = 0; i < 10000; ++i) {
    int value = crt::rand();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, crt::kRandMax);
  }
}

TEST(CrtString, CaseInsensitiveCompare) {
  EXPECT_EQ(crt::stricmp("Config.ini", "config.INI"), 0);
  EXPECT_LT(crt::stricmp("abc", "ABD"), 0);
  EXPECT_GT(crt::stricmp("abcd", "ABC"), 0);
  EXPECT_EQ(crt::strnicmp("ScriptsX", "scriptsY", 7), 0);
}

TEST(CrtString, NumberParsersSaturateAt32Bits) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"42", 42},          {"  -17xyz", -17},     {"+8", 8},
      {"abc", 0},          {"", 0},               {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX}, {"99999999999999999999", INT32_MAX}, {"-2147483648", INT32_MIN},
      {"-99999999999", INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(crt::atoi(c.text), c.value) << c.text;
  EXPECT_EQ(crt::atohex("ff00FF00"), 0xFF00FF00u);
  EXPECT_EQ(crt::atohex("0x1A"), 0x1Au);
  EXPECT_EQ(crt::atohex("123456789ABC"), 0xFFFFFFFFu);
  EXPECT_DOUBLE_EQ(crt::atof("2.5e1"), 25.0);
}
