// Programs run from an argument vector, and the last system error.
#include "platform/os/process.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/os/paths.h"
#include "platform/os/system_error.h"
#include "platform/os/win32.h"

namespace zun::os {
namespace {

TEST(Process, ArgumentsAreNeverShellSyntax) {
    const auto marker = PrivateTempFolder() / "ran";
    // Were this run by a shell, the argument would create the marker file.
    const ProgramResult result = RunProgram({"echo", "x; touch " + marker.string()}, true);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(RunProgram({"sh", "-c", "exit 3"}, true).exitStatus, 3);
}

TEST(Process, AMissingProgramIsAnError) {
    SetLastSystemError(0);
    const ProgramResult result = RunProgram({"no-such-program-zunrx"}, true);
    EXPECT_TRUE(result.error);
    EXPECT_EQ(LastSystemError(), static_cast<std::uint32_t>(result.error.value()));
    EXPECT_TRUE(RunProgram({}, true).error);
    // Also when nobody waits for the program.
    EXPECT_TRUE(RunProgram({"no-such-program-zunrx"}, false).error);
    EXPECT_FALSE(RunProgram({"true"}, false).error);
}

TEST(SystemError, TextsAndTheWindowsNames) {
    EXPECT_EQ(SystemErrorText(2), L"No such file or directory");
    EXPECT_EQ(SystemErrorText(99999), L"Unknown error 99999");
    win32::SetLastError(13);
    EXPECT_EQ(win32::GetLastError(), 13u);
    wchar_t buffer[64];
    EXPECT_GT(
        win32::FormatMessageW(win32::kFormatMessageFromSystem, nullptr, 13, 0, buffer, 64, nullptr),
        0u);
    EXPECT_EQ(std::wstring(buffer), L"Permission denied");
    EXPECT_EQ(win32::FormatMessageW(0, nullptr, 13, 0, buffer, 4, nullptr), 0u);
}

}  // namespace
}  // namespace zun::os
