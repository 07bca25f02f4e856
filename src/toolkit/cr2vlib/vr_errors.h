// How the vectoriser reports trouble: every failure goes to the toolkit error log as a fatal
// entry, whose handler (the run's trap, or the default one) unwinds the run by exception.
//
// A fatal entry never ends the process. When an installed handler returns, these helpers throw
// ToolkitFatalError themselves, so no vectoriser code goes on after a failure it has reported.
#pragma once

#include <cstdint>

namespace zun::cr2vlib {

// Internal error numbers of the vectoriser.
namespace internal_error {
constexpr std::int32_t kRaised = 57;       // a stage found its input in a state it cannot handle
constexpr std::int32_t kStore = 58;        // a record store operation on the wrong kind or position
constexpr std::int32_t kConsistency = 59;  // the database checker found a broken link
}  // namespace internal_error

// Logs "<text> : Internal Error <number>" as a fatal error with the internal-error code, then
// unwinds. Never returns.
[[noreturn]] void Err_Rtn(const char* text, std::int32_t number);
// Err_Rtn(text, 57).
[[noreturn]] void raise_error(const char* text);
// Logs the message as a fatal memory failure (code 6) under the given source, then unwinds.
[[noreturn]] void vrFailMemory(const char* source, std::int32_t line, const char* message);
// Logs the message as a fatal error with the given code, then unwinds.
[[noreturn]] void vrFailFatal(const char* source, std::int32_t line, std::int32_t code,
                              const char* message);
// Logs a warning (level 3): written to the file only, the run goes on.
void vrWarn(const char* source, std::int32_t line, std::int32_t code, const char* message);

// Allocation from the pool heap with the memory failure reported under the given message.
void* vrCallocOrFail(std::uint32_t count, std::uint32_t size, const char* message);
// Allocation from the OGMM pool, cleared, with the memory failure reported under the message.
void* vrPoolCallocOrFail(std::uint32_t count, std::uint32_t size, const char* message);

}  // namespace zun::cr2vlib
