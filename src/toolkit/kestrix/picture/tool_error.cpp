// The toolkit last error, the error hook and the error log "osr.err"; see tool_error.h.
#include "toolkit/kestrix/picture/tool_error.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <utility>

namespace zun::kestrix {

namespace {

constexpr const char* kDefaultLogFile = "osr.err";
constexpr const char* kProgramName = "osr";
// Record bytes written at most, and words per line.
constexpr std::size_t kMaxRecordBytes = 4096;
constexpr std::size_t kWordsPerLine = 8;
constexpr std::size_t kModuleNameBytes = 64;

struct ErrorState {
    std::int32_t lastError = tool_error::kNone;
    ToolErrorObserver observer = nullptr;
    std::int32_t logLastCode = 0;
    ErrLogHandler handler = ErrLogDefaultHandler;
    ErrLogHandler exitHandler = ErrLogDefaultExitHandler;
    bool openFailureReported = false;
    std::string logPath = kDefaultLogFile;
    char moduleName[kModuleNameBytes] = {};
};

ErrorState& State() {
    static ErrorState state;
    return state;
}

// Writes the record as little-endian 32-bit words, eight to a line.
void WriteRecord(std::FILE* file, const void* record, std::size_t length) {
    const std::size_t bytes = std::min(length, kMaxRecordBytes);
    const auto* data = static_cast<const std::uint8_t*>(record);
    const std::size_t words = (bytes + 3) / 4;
    for (std::size_t w = 0; w < words; ++w) {
        std::uint32_t value = 0;
        for (std::size_t b = 0; b < 4; ++b) {
            const std::size_t at = 4 * w + b;
            if (at < bytes) value |= static_cast<std::uint32_t>(data[at]) << (8 * b);
        }
        if (w % kWordsPerLine == 0) std::fputs("     ", file);
        std::fprintf(file, "%08lx ", static_cast<unsigned long>(value));
        if (w % kWordsPerLine == kWordsPerLine - 1 || w + 1 == words) std::fputc('\n', file);
    }
}

void WriteEntry(const char* sourceFile, std::int32_t line, std::int32_t level, const char* message,
                const void* record, std::size_t length) {
    ErrorState& state = State();
    std::FILE* file = std::fopen(state.logPath.c_str(), "a");
    if (file == nullptr) {
        if (!state.openFailureReported) {
            state.openFailureReported = true;
            std::string program = kProgramName;
            for (char& c : program)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            std::fprintf(stderr, "%serror: Error log file %s cannot be opened.\n", program.c_str(),
                         state.logPath.c_str());
        }
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char timeText[32];
    std::strftime(timeText, sizeof timeText, "%a %b %d %H:%M:%S %Y", &local);
    std::fprintf(file, "%.24s in %s, line %ld (%s level)\n", timeText,
                 sourceFile != nullptr ? sourceFile : "", static_cast<long>(line),
                 ErrLogLevelName(level));
    std::fprintf(file, "     %s\n", message != nullptr ? message : "Unspecified error");
    if (record != nullptr) WriteRecord(file, record, length);
    std::fclose(file);
}

}  // namespace

std::int32_t ReportToolError(std::int32_t code, const char* name) {
    if (State().observer != nullptr) State().observer(code, name);
    return code;
}

ToolErrorObserver SetToolErrorObserver(ToolErrorObserver observer) {
    return std::exchange(State().observer, observer);
}

std::int32_t ToolLastError() {
    return State().lastError;
}
void SetToolLastError(std::int32_t code) {
    State().lastError = code;
}
void ClearToolLastError() {
    State().lastError = tool_error::kNone;
}

std::int32_t FailTool(std::int32_t code, const char* name) {
    ReportToolError(code, name);
    SetToolLastError(code);
    return code;
}

void ErrLog(const char* sourceFile, std::int32_t line, std::int32_t level, std::int32_t code,
            const char* message, const void* record, std::size_t length) {
    if (level < log_level::kFileThreshold) return;
    WriteEntry(sourceFile, line, level, message, record, length);
    if (level >= log_level::kHandlerThreshold) {
        State().logLastCode = code;
        State().handler(level, message, record, length);
    }
}

ErrLogHandler SetErrLogHandler(ErrLogHandler handler) {
    return std::exchange(State().handler, handler);
}

ErrLogHandler SetErrLogExitHandler(ErrLogHandler handler) {
    return std::exchange(State().exitHandler, handler);
}

void ErrLogDefaultHandler(std::int32_t level, const char* message, const void*, std::size_t) {
    throw ToolkitFatalError(level, State().logLastCode,
                            message != nullptr ? message : "Unspecified error");
}

void ErrLogDefaultExitHandler(std::int32_t level, const char* message, const void* record,
                              std::size_t length) {
    ErrLogDefaultHandler(level, message, record, length);
}

std::int32_t ErrLogLastCode() {
    return State().logLastCode;
}
void SetErrLogLastCode(std::int32_t code) {
    State().logLastCode = code;
}

const char* ErrLogLevelName(std::int32_t level) {
    static constexpr const char* kNames[] = {"debug",          "info",  "advisory",   "warning",
                                             "severe warning", "error", "fatal error"};
    if (level < 0) return kNames[0];
    if (level > log_level::kFatalError) return kNames[log_level::kFatalError];
    return kNames[level];
}

const char* ErrLogSetModuleName(const char* name) {
    char* buffer = State().moduleName;
    std::size_t i = 0;
    for (; name != nullptr && name[i] != '\0' && i + 1 < kModuleNameBytes; ++i)
        buffer[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    buffer[i] = '\0';
    return buffer;
}

void SetErrLogPath(const std::string& path) {
    State().logPath = path;
}
const std::string& ErrLogPath() {
    return State().logPath;
}

}  // namespace zun::kestrix
