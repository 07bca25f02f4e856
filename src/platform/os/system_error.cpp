// The thread's last system error and the system's texts; see system_error.h.
#include "platform/os/system_error.h"

#include <cerrno>
#include <cstring>

#include "platform/os/format.h"
#include "platform/os/text.h"

namespace zun::os {

namespace {

thread_local std::uint32_t lastError = 0;

}  // namespace

std::uint32_t LastSystemError() {
    return lastError;
}

void SetLastSystemError(std::uint32_t error) {
    lastError = error;
}

void SetLastSystemError(const std::error_code& error) {
    lastError =
        error.category() == std::generic_category() || error.category() == std::system_category()
            ? static_cast<std::uint32_t>(error.value())
            : 0;
}

std::uint32_t TakeErrno() {
    lastError = static_cast<std::uint32_t>(errno);
    return lastError;
}

std::wstring SystemErrorText(std::uint32_t error) {
    // strerrordesc_np gives the English text whatever the locale and is safe in any thread.
    const char* text = strerrordesc_np(static_cast<int>(error));
    if (text == nullptr) return Format(L"Unknown error %u", error);
    return Utf8ToWide(text);
}

}  // namespace zun::os
