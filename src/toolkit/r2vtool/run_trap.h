// The trap of the raster-to-vector runs: a fatal entry in the toolkit error log, or one of the
// trapped processor signals, ends the run with a status instead of the process.
//
// Fatal log entries unwind by exception: the run's error handler throws, and the run catches at
// its top. A signal cannot unwind, so the signal handler jumps back to the run's jump buffer
// (sigsetjmp); the run then frees what the stages left in progress. Sanitizer builds trap only the
// interrupt and termination signals, so that a sanitizer's own report is never hidden.
//
// Each run type keeps its own jump buffer. Arming saves the error log's handler and the previous
// action of every trapped signal; disarming (on every way out) puts them back.
//
// An interrupt or termination signal is only held up by the trap: once the run has freed what it
// built, the signal is raised again, so that it does what it does outside a run (ends the
// process, or reaches the terminal's interrupt handler). A processor fault ends only the run.
// Either way the run's reason is kept for r2vTakeRunFailure.
#pragma once

#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <new>
#include <string>

#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/r2vtool/r2v_runs.h"

namespace zun::r2vtool {

class RunTrap {
public:
    // Installs the run's error handler and its signal handler, which jumps to the buffer.
    explicit RunTrap(sigjmp_buf* buffer);
    ~RunTrap();
    RunTrap(const RunTrap&) = delete;
    RunTrap& operator=(const RunTrap&) = delete;

    // Puts back the previous error handler and signal actions; later calls do nothing.
    void Disarm();

private:
    sigjmp_buf* previousBuffer_;
    zun::kestrix::ErrLogHandler previousHandler_;
    struct sigaction previousActions_[8];
    bool armed_ = true;
};

// The status of a run ended by a fatal log entry: 27 for memory, else 24.
std::int32_t TrappedErrorStatus();

// Keeps why a run failed, for r2vTakeRunFailure; the first reason of a run counts.
void NoteRunFailure(const std::string& why);
// After a trapped signal: keeps its reason and raises it again if it asks the process to stop.
void PassOnTrappedSignal();

// Runs the body under an armed trap. On a sprung trap the trap is disarmed first, then the
// clean-up runs and the status is returned (24 for a signal). The body and the clean-up must keep
// what they need to free outside their own frames (a signal skips every destructor below this).
template <typename Body, typename Cleanup>
std::int32_t RunTrapped(sigjmp_buf& buffer, Body&& body, Cleanup&& cleanup) {
    RunTrap trap(&buffer);
    if (sigsetjmp(buffer, 1) != 0) {
        trap.Disarm();
        cleanup();
        PassOnTrappedSignal();
        return run_result::kTrapped;
    }
    try {
        return body();
    } catch (const zun::kestrix::ToolkitFatalError& error) {
        trap.Disarm();
        cleanup();
        NoteRunFailure(error.what());
        return TrappedErrorStatus();
    } catch (const std::bad_alloc&) {
        trap.Disarm();
        cleanup();
        NoteRunFailure("out of memory");
        return run_result::kOutOfMemory;
    }
}

}  // namespace zun::r2vtool
