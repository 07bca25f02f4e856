// The one formatter of the project: printf-style formats, checked against their arguments.
//
// Formats come from prompt files that users can edit, so a format is data, not code. Every
// argument travels with its type (`FormatArg`), and each conversion of the format is checked
// against the argument it consumes. A conversion that does not fit its argument, a missing
// argument, an unknown conversion and `%n` never read or write memory: the conversion is replaced
// by `kFormatMarker` and the result records what was wrong. Numbers are printed in the C locale
// whatever the process locale is.
//
// Conversions: %d %i %u %o %x %X (any integer argument; length modifiers h hh l ll z j t I64 are
// read and only decide the width in which a negative value wraps for %u %o %x %X), %f %F %e %E
// %g %G %a %A (floating arguments), %c (an integer character code, or a character), %s (text),
// %p (a pointer), %%. Flags - + space # 0, width and precision, `*` for either (an integer
// argument). In a wide format %s and %c mean wide text and %hs %hc narrow; in a narrow format they
// mean narrow text and %ls %lc %S %C wide. Text of the other width is converted, so either width
// fits %s. A null text prints "(null)".
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace zun::os {

// Printed in place of a conversion that could not be done.
inline constexpr std::string_view kFormatMarker = "<?>";

// One argument of a format, with its type.
class FormatArg {
public:
    enum class Kind : std::uint8_t {
        kSigned,
        kUnsigned,
        kFloating,
        kNarrowText,
        kWideText,
        kPointer
    };

    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_signed_v<T> &&
             !std::is_same_v<T, char> && !std::is_same_v<T, wchar_t>) FormatArg(T value)
        : kind_(Kind::kSigned), signed_(value) {}
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_unsigned_v<T> &&
             !std::is_same_v<T, wchar_t>) FormatArg(T value)
        : kind_(Kind::kUnsigned), unsigned_(value) {}
    FormatArg(bool value) : kind_(Kind::kSigned), signed_(value ? 1 : 0) {}
    FormatArg(char value) : kind_(Kind::kSigned), signed_(static_cast<unsigned char>(value)) {}
    FormatArg(wchar_t value) : kind_(Kind::kSigned), signed_(static_cast<std::int64_t>(value)) {}
    FormatArg(double value) : kind_(Kind::kFloating), floating_(value) {}
    FormatArg(float value) : kind_(Kind::kFloating), floating_(value) {}
    FormatArg(const char* text) : kind_(Kind::kNarrowText), narrow_(text) {}
    FormatArg(char* text) : kind_(Kind::kNarrowText), narrow_(text) {}
    FormatArg(const wchar_t* text) : kind_(Kind::kWideText), wide_(text) {}
    FormatArg(wchar_t* text) : kind_(Kind::kWideText), wide_(text) {}
    FormatArg(const std::string& text)
        : kind_(Kind::kNarrowText), length_(text.size()), narrow_(text.data()) {}
    FormatArg(const std::wstring& text)
        : kind_(Kind::kWideText), length_(text.size()), wide_(text.data()) {}
    FormatArg(std::string_view text)
        : kind_(Kind::kNarrowText), length_(text.size()), narrow_(text.data()) {}
    FormatArg(std::wstring_view text)
        : kind_(Kind::kWideText), length_(text.size()), wide_(text.data()) {}
    FormatArg(const void* pointer) : kind_(Kind::kPointer), pointer_(pointer) {}
    FormatArg(std::nullptr_t) : kind_(Kind::kPointer), pointer_(nullptr) {}

    Kind kind() const { return kind_; }
    std::int64_t AsSigned() const { return signed_; }
    std::uint64_t AsUnsigned() const { return unsigned_; }
    double AsFloating() const { return floating_; }
    const char* AsNarrow() const { return narrow_; }
    const wchar_t* AsWide() const { return wide_; }
    const void* AsPointer() const { return pointer_; }
    // The length of a text argument, or kTerminated when it ends at its first null.
    static constexpr std::size_t kTerminated = static_cast<std::size_t>(-1);
    std::size_t TextLength() const { return length_; }

private:
    Kind kind_;
    std::size_t length_ = kTerminated;
    union {
        std::int64_t signed_;
        std::uint64_t unsigned_;
        double floating_;
        const char* narrow_;
        const wchar_t* wide_;
        const void* pointer_;
    };
};

// What a formatting run found wrong; the first fault is kept.
enum class FormatFault : std::uint8_t {
    kNone,
    kMissingArgument,  // the format asks for more arguments than were given
    kWrongArgument,    // a conversion does not fit the type of its argument
    kBadConversion,    // an unknown or incomplete conversion
    kWriteCount,       // %n, which is never honoured
    kUnusedArguments,  // more arguments than conversions (the text is complete)
    kTruncated,        // FormatInto only: the buffer was too small
};

struct FormatReport {
    FormatFault fault = FormatFault::kNone;
    std::size_t offset = 0;  // where in the format the first fault lies
    bool ok() const {
        return fault == FormatFault::kNone || fault == FormatFault::kUnusedArguments;
    }
};

std::wstring FormatWide(std::wstring_view format, std::span<const FormatArg> args,
                        FormatReport* report = nullptr);
std::string FormatNarrow(std::string_view format, std::span<const FormatArg> args,
                         FormatReport* report = nullptr);

// Convenience forms: Format(L"%d items in %s", count, name).
template <typename... Args>
std::wstring Format(const wchar_t* format, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return FormatWide(format, std::span<const FormatArg>(list, sizeof...(Args)));
}
template <typename... Args>
std::string Format(const char* format, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return FormatNarrow(format, std::span<const FormatArg>(list, sizeof...(Args)));
}

// Formats into a caller's buffer of `capacity` characters (swprintf-like), always terminated
// when capacity > 0. Returns the number of characters written without the terminator, or -1 when
// the text did not fit (the buffer then holds as much as fits). A faulty format still formats,
// with markers, and is told in `report`.
std::int32_t FormatIntoWide(wchar_t* buffer, std::size_t capacity, std::wstring_view format,
                            std::span<const FormatArg> args, FormatReport* report = nullptr);
std::int32_t FormatIntoNarrow(char* buffer, std::size_t capacity, std::string_view format,
                              std::span<const FormatArg> args, FormatReport* report = nullptr);

template <typename... Args>
std::int32_t FormatInto(wchar_t* buffer, std::size_t capacity, const wchar_t* format,
                        const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return FormatIntoWide(buffer, capacity, format,
                          std::span<const FormatArg>(list, sizeof...(Args)));
}
template <typename... Args>
std::int32_t FormatInto(char* buffer, std::size_t capacity, const char* format,
                        const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return FormatIntoNarrow(buffer, capacity, format,
                            std::span<const FormatArg>(list, sizeof...(Args)));
}

// Checks a format taken from a file against the argument kinds the code will pass, without
// formatting; used when a prompt file is loaded so that a bad entry is found at once.
FormatReport CheckWideFormat(std::wstring_view format, std::span<const FormatArg::Kind> kinds);

}  // namespace zun::os
