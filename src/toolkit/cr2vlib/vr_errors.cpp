// Fatal reports of the vectoriser: log, then unwind whatever the handler did.
#include "toolkit/cr2vlib/vr_errors.h"

#include <cstdio>
#include <string>

#include "toolkit/kestrix/picture/ogmm_pool.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::cr2vlib {

namespace kx = zun::kestrix;

void vrFailFatal(const char* source, std::int32_t line, std::int32_t code, const char* message) {
    kx::ErrLog(source, line, kx::log_level::kFatalError, code, message, nullptr, 0);
    // The handler returned: the operation still must not go on.
    throw kx::ToolkitFatalError(kx::log_level::kFatalError, code, message ? message : "");
}

void Err_Rtn(const char* text, std::int32_t number) {
    char entry[512];
    std::snprintf(entry, sizeof entry, "%s : Internal Error %u", text ? text : "",
                  static_cast<unsigned>(static_cast<std::uint16_t>(number)));
    vrFailFatal("vrerrrtn", __LINE__, kx::log_code::kInternal, entry);
}

void raise_error(const char* text) {
    Err_Rtn(text, internal_error::kRaised);
}

void vrFailMemory(const char* source, std::int32_t line, const char* message) {
    vrFailFatal(source, line, kx::log_code::kOutOfMemory, message);
}

void vrWarn(const char* source, std::int32_t line, std::int32_t code, const char* message) {
    kx::ErrLog(source, line, kx::log_level::kWarning, code, message, nullptr, 0);
}

void* vrCallocOrFail(std::uint32_t count, std::uint32_t size, const char* message) {
    void* block = kx::vrCalloc(count, size);
    if (!block) vrFailMemory("vrstruct", __LINE__, message);
    return block;
}

void* vrPoolCallocOrFail(std::uint32_t count, std::uint32_t size, const char* message) {
    void* block = kx::OGMMCalloc(count, size);
    if (!block) vrFailMemory("vrstruct", __LINE__, message);
    return block;
}

}  // namespace zun::cr2vlib
