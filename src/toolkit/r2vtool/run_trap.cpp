// The trap of the raster-to-vector runs (see run_trap.h).
#include "toolkit/r2vtool/run_trap.h"

#include <string>

namespace zun::r2vtool {
namespace {

namespace kx = zun::kestrix;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
#define ZUN_R2V_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define ZUN_R2V_SANITIZED 1
#endif
#endif

// The trapped signals.
#ifdef ZUN_R2V_SANITIZED
constexpr int kTrappedSignals[] = {SIGINT, SIGTERM};
#else
constexpr int kTrappedSignals[] = {SIGINT, SIGILL, SIGABRT, SIGFPE, SIGSEGV, SIGTERM};
#endif

struct TrapState {
    sigjmp_buf* active = nullptr;      // where the signal handler jumps
    volatile sig_atomic_t signal = 0;  // the signal that sprang the trap
    std::string failure;               // why the last failed run failed, until taken
};

TrapState& State() {
    static TrapState state;
    return state;
}

void JumpBack(int signal) {
    State().signal = signal;
    if (sigjmp_buf* buffer = State().active) siglongjmp(*buffer, 1);
}

bool AsksToStop(int signal) {
    return signal == SIGINT || signal == SIGTERM;
}

void ThrowFatal(std::int32_t level, const char* message, const void*, std::size_t) {
    throw kx::ToolkitFatalError(level, kx::ErrLogLastCode(), message ? message : "");
}

}  // namespace

RunTrap::RunTrap(sigjmp_buf* buffer) : previousBuffer_(State().active) {
    State().active = buffer;
    State().signal = 0;
    previousHandler_ = kx::SetErrLogHandler(ThrowFatal);
    struct sigaction action {};
    action.sa_handler = JumpBack;
    sigemptyset(&action.sa_mask);
    std::size_t i = 0;
    for (int signal : kTrappedSignals) sigaction(signal, &action, &previousActions_[i++]);
}

RunTrap::~RunTrap() {
    Disarm();
}

void RunTrap::Disarm() {
    if (!armed_) return;
    armed_ = false;
    std::size_t i = 0;
    for (int signal : kTrappedSignals) sigaction(signal, &previousActions_[i++], nullptr);
    kx::SetErrLogHandler(previousHandler_);
    State().active = previousBuffer_;
}

std::int32_t TrappedErrorStatus() {
    return kx::ErrLogLastCode() == kx::log_code::kOutOfMemory ? run_result::kOutOfMemory
                                                              : run_result::kTrapped;
}

void NoteRunFailure(const std::string& why) {
    if (State().failure.empty()) State().failure = why;
}

void PassOnTrappedSignal() {
    const int signal = State().signal;
    const char* name = sigabbrev_np(signal);
    NoteRunFailure(std::string(AsksToStop(signal) ? "interrupted by SIG" : "stopped by SIG") +
                   (name ? name : std::to_string(signal).c_str()));
    if (AsksToStop(signal)) raise(signal);
}

std::string r2vTakeRunFailure() {
    std::string why;
    why.swap(State().failure);
    return why;
}

}  // namespace zun::r2vtool
