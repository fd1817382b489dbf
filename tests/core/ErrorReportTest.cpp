/*
 * Follows an error code from number to text and on to the places that show it: the DirectX name
 * lookup, the qorLib exceptions, the report in the scene's console, the last-error text and the
 * stderr trace. ErrorDXFail and ReportError both show the names that the lookup tests pin down, so
 * a changed table row breaks several tests. The last-error value is shared state that outlives a
 * test; the tests that depend on it set it first, and it goes back to 0 afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CConsole.h"
#include "core/DXErrorTable.h"
#include "core/ErrorReport.h"
#include "TempDirectory.h"
#include "platform/win32/LastError.h"
#include "core/qorLibErrors.h"
#include "core/qorScene.h"

namespace {
// The log lines behind the edit line, oldest first.
std::vector<std::string> logLines(const CConsole& console) {
  // GetLines holds the newest line first, with the edit line at the front. Walking backwards and
  // stopping one short of rend drops that line: {edit, B, A} gives {A, B}. The empty case returns
  // early because rend() - 1 would then lie before rbegin().
  const auto& lines = console.GetLines();
  if (lines.empty()) return {};
  return std::vector<std::string>(lines.rbegin(), lines.rend() - 1);
}
}  // namespace

TEST(DXErrorTable, TheFirstRowWithACodeNamesIt) {
  struct Case {
    uint32_t code;
    const char* name;
  } cases[] = {
      {0x00000000, "NO_ERROR"},
      {0x80004005, "DDERR_GENERIC"},
      {0x80070057, "DMUS_E_FAIL"},
      {0x8876017C, "DDERR_OUTOFVIDEOMEMORY"},
      {0x88760868, "D3DERR_DEVICELOST"},
      {0x88760869, "D3DERR_DEVICENOTRESET"},
      {0x8876086C, "D3DERR_INVALIDCALL"},
      {0xFFFFFFFF, "DSETUPERR_BADWINDOWSVERSION"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(GetDXErrorName(c.code), nullptr) << std::hex << c.code;
    EXPECT_STREQ(GetDXErrorName(c.code), c.name);
  }
  // The two lookups differ on a code without a row: one returns null, the other substitutes the
  // text that the exception and the report show.
  EXPECT_EQ(GetDXErrorName(0x12345678), nullptr);
  EXPECT_STREQ(DescribeDXError(0x12345678), "Unknown error");
}

TEST(qorLibErrors, TextNamesFileLineAndMessage) {
  qorLib::ErrorInvalidParam param("Invalid matrix type", ".\\Src\\qorScene", 1234);
  EXPECT_EQ(param.GetText(), "File name..: .\\Src\\qorScene\nLine number: 1234\nMessage....: Invalid matrix type\n");

  qorLib::ErrorDXFail lost(0x88760868, "dev.cpp", 7);
  EXPECT_EQ(lost.GetText(), "File name..: dev.cpp\nLine number: 7\nMessage....: D3DERR_DEVICELOST\n");
  qorLib::ErrorDXFail unknown(0x12345678, "dev.cpp", 8);
  EXPECT_EQ(unknown.GetText(), "File name..: dev.cpp\nLine number: 8\nMessage....: Unknown error\n");

  try {
    // Throws a copy and catches it by its base: the dynamic type, the code and the text must all
    // survive that.
    throw qorLib::ErrorDXFail(lost);
  } catch (const qorLib::GenericError& error) {
    auto* dx = dynamic_cast<const qorLib::ErrorDXFail*>(&error);
    ASSERT_NE(dx, nullptr);
    EXPECT_EQ(dx->GetCode(), 0x88760868u);
    EXPECT_EQ(dx->GetText(), lost.GetText());
  }
}

class ReportErrorTest : public InTempDirectory {
 protected:
  void TearDown() override {
    SetLastError(0);
    InTempDirectory::TearDown();
  }
};

TEST_F(ReportErrorTest, FiveLinesWhileNoLastErrorIsSet) {
  qorScene scene;
  // Set after the scene is built, so nothing its construction leaves behind can add a sixth line.
  SetLastError(0);
  ReportError(0x88760868, ".\\Src\\qorShadowManager", 321, nullptr, nullptr);
  const std::vector<std::string> five = {
      "Error code [0x88760868] is: D3DERR_DEVICELOST",
      "Source file name .........: .\\Src\\qorShadowManager",
      "Source line number .......: 321",
      "Source compiled at date ..: [Unknown]",
      "Source compiled at time ..: [Unknown]",
  };
  EXPECT_EQ(logLines(*scene.GetConsole()), five);
}

TEST_F(ReportErrorTest, UnknownPartsAndTheLastError) {
  qorScene scene;
  SetLastError(ERROR_FILE_NOT_FOUND);
  char platformText[256];
  // The expected wording is taken from the platform instead of being spelled out here. A result of
  // 0 would mean that platformText was never filled.
  ASSERT_GT(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, platformText,
                          sizeof platformText, nullptr),
            0u);
  ReportError(0x12345678, nullptr, -1, "Jan  1 2003", "12:00:00");
  const std::vector<std::string> six = {
      "Error code [0x12345678] is: Unknown error",
      "Source file name .........: [Unknown]",
      "Source line number .......: [Unknown]",
      "Source compiled at date ..: Jan  1 2003",
      "Source compiled at time ..: 12:00:00",
      std::string("Extended error information: ") + platformText,
  };
  EXPECT_EQ(logLines(*scene.GetConsole()), six);
}

TEST_F(ReportErrorTest, WithoutASceneNothingIsWritten) {
  // ReportError takes no scene and finds it through GetInstance, so the scenes of earlier tests
  // must have withdrawn themselves when destroyed.
  ASSERT_EQ(qorScene::GetInstance(), nullptr);
  testing::internal::CaptureStderr();
  ReportError(0x8876086C, "x.cpp", 1, nullptr, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(LastErrorText, FallsBackToNoError) {
  SetLastError(0x7FFF1234);
  EXPECT_STREQ(GetLastErrorText(), "No Error");
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_STRNE(GetLastErrorText(), "No Error");
  SetLastError(0);
}

TEST(DebugTrace, CutsAt2047Characters) {
  testing::internal::CaptureStderr();
  DebugTrace("qorLib: %s\n", "General level loading error");
  // Of the 5000 characters 2047 come out, with no newline added after the cut.
  DebugTrace("%s", std::string(5000, 'x').c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "qorLib: General level loading error\n" + std::string(2047, 'x'));
}
