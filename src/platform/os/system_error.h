// The last system error: a number a thread keeps for the last platform call that failed, as the
// plug-in expects of its platform, and the system's text for such a number. Numbers are the
// system's errno values; 0 means no error. Successful calls leave the number alone.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace zun::os {

std::uint32_t LastSystemError();
void SetLastSystemError(std::uint32_t error);
// Sets the last error from an error code (0 for a code of another category without a number).
void SetLastSystemError(const std::error_code& error);
// Sets the last error from errno and returns it.
std::uint32_t TakeErrno();

// The system's text for an error number, in English ("No such file or directory"); a number
// without a text gives "Unknown error N".
std::wstring SystemErrorText(std::uint32_t error);

}  // namespace zun::os
