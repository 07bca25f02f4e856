// How the raster toolkit reports trouble.
//
// Two separate channels live here. The picture layer and everything built on it report a failure
// as a small number, the toolkit last error, after handing the number and the failing function's
// name to one hook, ReportToolError; the function then returns 0 or null and its caller decides.
// The vectoriser and the page clean-up instead write entries to the error log "osr.err" with
// ErrLog; an entry at the two highest severities also stores its code and calls the installed
// error handler. The default handler throws ToolkitFatalError: toolkit fatal errors unwind, they
// never end the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace zun::kestrix {

// Toolkit error codes (there are no texts for them; each comment is the situation that reports it).
namespace tool_error {
constexpr std::int32_t kNone = 0;
constexpr std::int32_t kNoMemory = 1;       // heap, pool block, tile, run list or buffer refused
constexpr std::int32_t kNoArc = 2;          // the points given for an arc define no arc
constexpr std::int32_t kUndoRecording = 3;  // whole-picture edit or drawing refused while recording
constexpr std::int32_t kSourceRecording = 4;  // consuming boolean refused: its source records undo
constexpr std::int32_t kGraphicsContext = 5;  // no graphics context, or its colour out of range
constexpr std::int32_t kNullArgument = 6;     // a required point, geometry or pointer is null
constexpr std::int32_t kNullPicture = 7;      // a picture argument is null
constexpr std::int32_t kBadMode = 8;          // a mode or colour argument outside its values
constexpr std::int32_t kBadSize = 9;          // a size or count out of range
constexpr std::int32_t kUnsupported = 10;     // the request is not supported
constexpr std::int32_t kBadFileFormat = 11;   // bad raster file format
constexpr std::int32_t kBadPolygon = 12;      // bad polygon
constexpr std::int32_t kBadRasterData = 13;   // illegal raster data
constexpr std::int32_t kFileIo = 17;          // raster file input or output failed
constexpr std::int32_t kBadColour = 18;  // colour out of range; recognition or other I/O failure
constexpr std::int32_t kFailed = 19;     // the operation failed as a whole
constexpr std::int32_t kCancelled = 20;  // the caller's progress callback asked to stop
}  // namespace tool_error

// Fixed messages that the pixel functions pass in place of a function name.
inline constexpr const char* kColourOutOfRangeMessage = "ERROR: Color value out of range";
inline constexpr const char* kNoTileMessage = "ERROR: Can't allocate new image tile";

// The error hook. It only passes the code through (a diagnostic observer may watch it); the
// caller then stores the code in the last error and returns its failure value.
std::int32_t ReportToolError(std::int32_t code, const char* name);

// An observer of ReportToolError, for diagnostics and tests; null removes it. Returns the previous.
using ToolErrorObserver = void (*)(std::int32_t code, const char* name);
ToolErrorObserver SetToolErrorObserver(ToolErrorObserver observer);

// The toolkit last error: 0 when no error is pending.
std::int32_t ToolLastError();
void SetToolLastError(std::int32_t code);
void ClearToolLastError();

// The convention of every failing toolkit function in one call: ReportToolError(code, name), then
// store the code in the last error. Returns the code.
std::int32_t FailTool(std::int32_t code, const char* name);

// ---- The error log ----

// Error log levels.
namespace log_level {
constexpr std::int32_t kDebug = 0;
constexpr std::int32_t kInfo = 1;
constexpr std::int32_t kAdvisory = 2;
constexpr std::int32_t kWarning = 3;
constexpr std::int32_t kSevereWarning = 4;
constexpr std::int32_t kError = 5;
constexpr std::int32_t kFatalError = 6;
// Entries at this level and above are written to the file.
constexpr std::int32_t kFileThreshold = kAdvisory;
// Entries at this level and above store their code and call the error handler.
constexpr std::int32_t kHandlerThreshold = kSevereWarning;
}  // namespace log_level

// Error log codes used by the vectoriser and its neighbours.
namespace log_code {
constexpr std::int32_t kIllegalRaster = 2;  // unreadable raster data
constexpr std::int32_t kOutOfMemory = 6;    // memory exhausted
constexpr std::int32_t kInternal = 7;       // bad parameter, record in the wrong state, overflow
}  // namespace log_code

// What the default error handler throws.
class ToolkitFatalError : public std::runtime_error {
public:
    ToolkitFatalError(std::int32_t level, std::int32_t code, const std::string& message)
        : std::runtime_error(message), level_(level), code_(code) {}
    std::int32_t Level() const { return level_; }
    std::int32_t Code() const { return code_; }

private:
    std::int32_t level_;
    std::int32_t code_;
};

using ErrLogHandler = void (*)(std::int32_t level, const char* message, const void* record,
                               std::size_t length);

// Writes an entry (levels 2 and above) and, at levels 4 and above, stores the code in
// ErrLogLastCode and calls the error handler. Returns normally when the handler returns.
void ErrLog(const char* sourceFile, std::int32_t line, std::int32_t level, std::int32_t code,
            const char* message, const void* record, std::size_t length);

// Install a handler; each returns the one it replaces. ErrLog never calls the exit handler.
ErrLogHandler SetErrLogHandler(ErrLogHandler handler);
ErrLogHandler SetErrLogExitHandler(ErrLogHandler handler);

// The defaults: both throw ToolkitFatalError (carrying ErrLogLastCode).
void ErrLogDefaultHandler(std::int32_t level, const char* message, const void* record,
                          std::size_t length);
void ErrLogDefaultExitHandler(std::int32_t level, const char* message, const void* record,
                              std::size_t length);

// The code of the last entry at level 4 or above.
std::int32_t ErrLogLastCode();
void SetErrLogLastCode(std::int32_t code);

// The name a level is written with ("debug" ... "fatal error"; above 6 "fatal error").
const char* ErrLogLevelName(std::int32_t level);

// Copies a narrow text, upper-cased, into the log's module name buffer and returns that buffer.
const char* ErrLogSetModuleName(const char* name);

// The log file, "osr.err" in the current directory unless changed (tests point it elsewhere).
void SetErrLogPath(const std::string& path);
const std::string& ErrLogPath();

}  // namespace zun::kestrix
