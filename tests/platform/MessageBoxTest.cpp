#include <gtest/gtest.h>

#include "platform/win32/MessageBox.h"

TEST(MessageBox, LogsAndAnswersAtOnceWithoutAWindow) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox(nullptr, "This format not suport", "Error", MB_OK), IDOK);
  OutputDebugString("Engine: Programm started\n");
  OutputDebugString("qorLib: ");
  OutputDebugString("General level loading error\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error: This format not suport\nEngine: Programm started\nqorLib: General level loading error\n");
}
