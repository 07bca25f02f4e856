// The error log: what each level writes, the record dump, the handler and the open failure.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {
namespace {

struct Call {
    std::int32_t level;
    const char* message;
};
std::vector<Call> calls;

void RecordingHandler(std::int32_t level, const char* message, const void*, std::size_t) {
    calls.push_back({level, message});
}

class ErrorLog : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ =
            std::filesystem::temp_directory_path() / ("zun_errlog_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        SetErrLogPath((folder_ / "osr.err").string());
        previous_ = SetErrLogHandler(RecordingHandler);
        calls.clear();
        SetErrLogLastCode(0);
    }
    void TearDown() override {
        SetErrLogHandler(previous_);
        std::filesystem::remove_all(folder_);
    }
    std::vector<std::string> Lines() const {
        std::ifstream in(folder_ / "osr.err");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::filesystem::path folder_;
    ErrLogHandler previous_ = nullptr;
};

TEST_F(ErrorLog, LevelsBelowTheThresholdsDoNothing) {
    ErrLog("vrraster.cpp", 10, log_level::kInfo, 6, "quiet", nullptr, 0);
    EXPECT_TRUE(Lines().empty());
    ErrLog("vrraster.cpp", 11, log_level::kWarning, 6, "to the file only", nullptr, 0);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(" in vrraster.cpp, line 11 (warning level)"), std::string::npos);
    EXPECT_EQ(lines[0].find(" in "), 24u);  // the 24-character time comes first
    EXPECT_EQ(lines[1], "     to the file only");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(ErrLogLastCode(), 0);
}

TEST_F(ErrorLog, SevereEntriesStoreTheCodeAndCallTheHandler) {
    ErrLog("a.cpp", 1, log_level::kSevereWarning, 7, nullptr, nullptr, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].level, 4);
    EXPECT_EQ(calls[0].message, nullptr);
    EXPECT_EQ(ErrLogLastCode(), 7);
    EXPECT_EQ(Lines()[1], "     Unspecified error");
    ErrLog("a.cpp", 2, 9, 6, "VrRaster - Insufficient memory", nullptr, 0);
    EXPECT_NE(Lines()[2].find("(fatal error level)"), std::string::npos);
}

TEST_F(ErrorLog, RecordsAreDumpedAsLittleEndianWords) {
    std::uint8_t record[10000];
    for (std::size_t i = 0; i < sizeof record; ++i) record[i] = static_cast<std::uint8_t>(i);
    ErrLog("r.cpp", 1, log_level::kWarning, 0, "forty", record, 40);
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2],
              "     03020100 07060504 0b0a0908 0f0e0d0c 13121110 17161514 1b1a1918 1f1e1d1c ");
    EXPECT_EQ(lines[3], "     23222120 27262524 ");
    ErrLog("r.cpp", 2, log_level::kWarning, 0, "six", record, 6);
    lines = Lines();
    EXPECT_EQ(lines.back(), "     03020100 00000504 ");
    ErrLog("r.cpp", 3, log_level::kWarning, 0, "long", record, sizeof record);
    EXPECT_EQ(Lines().size(), lines.size() + 2 + 128);
}

TEST_F(ErrorLog, AnUnopenableFileIsReportedOnce) {
    SetErrLogPath((folder_ / "missing" / "osr.err").string());
    ::testing::internal::CaptureStderr();
    ErrLog("x.cpp", 1, log_level::kAdvisory, 0, "lost", nullptr, 0);
    ErrLog("x.cpp", 2, log_level::kSevereWarning, 5, "lost too", nullptr, 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "OSRerror: Error log file " + (folder_ / "missing" / "osr.err").string() +
                       " cannot be opened.\n");
    EXPECT_EQ(ErrLogLastCode(), 5);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ErrorLog, HandlersSwapAndTheDefaultUnwinds) {
    EXPECT_EQ(SetErrLogHandler(ErrLogDefaultHandler), RecordingHandler);
    try {
        ErrLog("d.cpp", 1, log_level::kFatalError, 6, "out of memory", nullptr, 0);
        FAIL() << "the default handler returned";
    } catch (const ToolkitFatalError& e) {
        EXPECT_EQ(e.Level(), 6);
        EXPECT_EQ(e.Code(), 6);
        EXPECT_STREQ(e.what(), "out of memory");
    }
    EXPECT_EQ(SetErrLogExitHandler(RecordingHandler), ErrLogDefaultExitHandler);
    EXPECT_EQ(SetErrLogExitHandler(ErrLogDefaultExitHandler), RecordingHandler);
    EXPECT_STREQ(ErrLogSetModuleName("vrTracer"), "VRTRACER");
}

}  // namespace
}  // namespace zun::kestrix
