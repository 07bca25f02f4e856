// The checked printf-style formatter; see format.h.
//
// One pass over the format, for either character width: literal text is copied, and each
// conversion is parsed into a `Spec` (flags, width, precision, length, conversion), checked against
// the kind of the next argument and rendered. Numbers are rendered by std::to_chars, which never
// looks at the locale, into a small narrow buffer; the sign, prefix, zero padding and width
// padding are then laid around that body. Nothing is ever read beyond the given arguments.
#include "platform/os/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/os/text.h"

namespace zun::os {

namespace {

// Precision and width are capped so that a hostile format cannot ask for huge buffers.
constexpr std::int32_t kMaxWidthOrPrecision = 4096;
constexpr std::int32_t kDefaultFloatPrecision = 6;

enum class Length : std::uint8_t { kNone, kChar, kShort, kLong, kLongLong, kSize, kWideFlag };

struct Spec {
    bool left = false;       // '-'
    bool plus = false;       // '+'
    bool space = false;      // ' '
    bool alternate = false;  // '#'
    bool zero = false;       // '0'
    std::int32_t width = 0;
    std::int32_t precision = -1;  // -1 when not given
    Length length = Length::kNone;
    bool narrowText = false;  // 'h' before s or c
    bool wideText = false;    // 'l' or 'w' before s or c, or S / C
    char conversion = 0;
    bool starFault = false;  // a '*' found no integer argument
};

// The rendered pieces of one conversion before padding.
struct Pieces {
    std::string sign;    // "-", "+", " " or ""
    std::string prefix;  // "0x", "0" ...
    std::string body;    // digits or text (narrow, ASCII for numbers)
    bool zeroPaddable = false;
};

template <typename Char>
struct Writer {
    std::basic_string<Char>& out;
    FormatReport report;

    void Fault(FormatFault fault, std::size_t offset) {
        if (report.fault == FormatFault::kNone || report.fault == FormatFault::kUnusedArguments) {
            report.fault = fault;
            report.offset = offset;
        }
    }
    void Marker() {
        for (char c : kFormatMarker) out.push_back(static_cast<Char>(c));
    }
};

bool IsDigit(std::uint32_t c) {
    return c >= '0' && c <= '9';
}

bool IsInteger(const FormatArg& arg) {
    return arg.kind() == FormatArg::Kind::kSigned || arg.kind() == FormatArg::Kind::kUnsigned;
}

bool IsText(const FormatArg& arg) {
    return arg.kind() == FormatArg::Kind::kNarrowText || arg.kind() == FormatArg::Kind::kWideText;
}

std::int64_t IntegerAsSigned(const FormatArg& arg) {
    if (arg.kind() == FormatArg::Kind::kSigned) return arg.AsSigned();
    const std::uint64_t value = arg.AsUnsigned();
    return value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(value);
}

// The bits an unsigned conversion sees of a negative value: a C caller would have passed the
// value in the width its length modifier names.
std::uint64_t IntegerAsUnsigned(const FormatArg& arg, Length length) {
    if (arg.kind() == FormatArg::Kind::kUnsigned) return arg.AsUnsigned();
    const auto bits = static_cast<std::uint64_t>(arg.AsSigned());
    switch (length) {
        case Length::kChar:
            return bits & 0xFFu;
        case Length::kShort:
            return bits & 0xFFFFu;
        case Length::kNone:
            return arg.AsSigned() < 0 ? (bits & 0xFFFFFFFFu) : bits;
        default:
            return bits;
    }
}

std::string UnsignedDigits(std::uint64_t value, int base, bool upper) {
    char buffer[72];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, base);
    std::string digits(buffer, result.ptr);
    if (upper) std::transform(digits.begin(), digits.end(), digits.begin(), ::toupper);
    return digits;
}

Pieces RenderInteger(const Spec& spec, const FormatArg& arg) {
    Pieces pieces;
    pieces.zeroPaddable = spec.precision < 0;
    std::uint64_t magnitude = 0;
    int base = 10;
    const char c = spec.conversion;
    if (c == 'd' || c == 'i') {
        const std::int64_t value = IntegerAsSigned(arg);
        magnitude =
            value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        pieces.sign = value < 0 ? "-" : spec.plus ? "+" : spec.space ? " " : "";
    } else {
        magnitude = IntegerAsUnsigned(arg, spec.length);
        base = c == 'o' ? 8 : (c == 'x' || c == 'X') ? 16 : 10;
    }
    std::string digits = UnsignedDigits(magnitude, base, c == 'X');
    if (spec.precision == 0 && magnitude == 0) digits.clear();
    if (spec.precision > static_cast<std::int32_t>(digits.size()))
        digits.insert(0, static_cast<std::size_t>(spec.precision) - digits.size(), '0');
    if (spec.alternate && base == 8 && (digits.empty() || digits[0] != '0')) digits.insert(0, "0");
    if (spec.alternate && base == 16 && magnitude != 0) pieces.prefix = c == 'X' ? "0X" : "0x";
    pieces.body = std::move(digits);
    return pieces;
}

std::string ToChars(double value, std::chars_format format, int precision) {
    std::string buffer(static_cast<std::size_t>(precision) + 400, '\0');
    auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
    buffer.resize(static_cast<std::size_t>(result.ptr - buffer.data()));
    return buffer;
}

std::string ShortestHex(double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::hex);
    return std::string(buffer, result.ptr);
}

// Decimal exponent of a value written with `precision` digits after the point in scientific
// notation (after rounding), as %g decides on it.
int ScientificExponent(const std::string& scientific) {
    const auto e = scientific.find('e');
    if (e == std::string::npos) return 0;
    int exponent = 0;
    std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1),
                    scientific.data() + scientific.size(), exponent);
    return exponent;
}

void StripTrailingZeros(std::string& text) {
    const auto point = text.find('.');
    if (point == std::string::npos) return;
    const auto exponent = text.find_first_of("eE", point);
    const std::size_t end = exponent == std::string::npos ? text.size() : exponent;
    std::size_t last = end;
    while (last > point + 1 && text[last - 1] == '0') --last;
    if (last == point + 1) last = point;
    text.erase(last, end - last);
}

void KeepDecimalPoint(std::string& text) {
    if (text.find('.') != std::string::npos) return;
    const auto exponent = text.find_first_of("ep");
    text.insert(exponent == std::string::npos ? text.size() : exponent, ".");
}

Pieces RenderFloating(const Spec& spec, double value) {
    Pieces pieces;
    const char c = spec.conversion;
    const bool upper = c == 'F' || c == 'E' || c == 'G' || c == 'A';
    pieces.sign = std::signbit(value) ? "-" : spec.plus ? "+" : spec.space ? " " : "";
    const double magnitude = std::fabs(value);
    if (!std::isfinite(magnitude)) {
        pieces.body = std::isnan(magnitude) ? "nan" : "inf";
    } else {
        const int precision = spec.precision < 0 ? kDefaultFloatPrecision : spec.precision;
        pieces.zeroPaddable = true;
        switch (c) {
            case 'f':
            case 'F':
                pieces.body = ToChars(magnitude, std::chars_format::fixed, precision);
                break;
            case 'e':
            case 'E':
                pieces.body = ToChars(magnitude, std::chars_format::scientific, precision);
                break;
            case 'a':
            case 'A':
                pieces.prefix = "0x";
                pieces.body = spec.precision < 0
                                  ? ShortestHex(magnitude)
                                  : ToChars(magnitude, std::chars_format::hex, spec.precision);
                break;
            default: {  // g, G
                const int significant = precision == 0 ? 1 : precision;
                const std::string scientific =
                    ToChars(magnitude, std::chars_format::scientific, significant - 1);
                const int exponent = ScientificExponent(scientific);
                if (exponent < significant && exponent >= -4)
                    pieces.body =
                        ToChars(magnitude, std::chars_format::fixed, significant - 1 - exponent);
                else
                    pieces.body = scientific;
                if (!spec.alternate) StripTrailingZeros(pieces.body);
                break;
            }
        }
        if (spec.alternate) KeepDecimalPoint(pieces.body);
    }
    if (upper) {
        std::transform(pieces.body.begin(), pieces.body.end(), pieces.body.begin(), ::toupper);
        std::transform(pieces.prefix.begin(), pieces.prefix.end(), pieces.prefix.begin(),
                       ::toupper);
    }
    return pieces;
}

template <typename Char>
void AppendNarrowAscii(std::basic_string<Char>& out, const std::string& text) {
    for (char c : text) out.push_back(static_cast<Char>(static_cast<unsigned char>(c)));
}

template <typename Char>
void Pad(std::basic_string<Char>& out, std::size_t count, Char fill) {
    out.append(count, fill);
}

// Lays sign, prefix and body into the output with the width of the conversion.
template <typename Char>
void EmitPieces(std::basic_string<Char>& out, const Spec& spec, const Pieces& pieces) {
    const std::size_t length = pieces.sign.size() + pieces.prefix.size() + pieces.body.size();
    const std::size_t width = static_cast<std::size_t>(spec.width);
    const std::size_t padding = width > length ? width - length : 0;
    if (spec.left) {
        AppendNarrowAscii(out, pieces.sign + pieces.prefix + pieces.body);
        Pad(out, padding, Char(' '));
    } else if (spec.zero && pieces.zeroPaddable) {
        AppendNarrowAscii(out, pieces.sign + pieces.prefix);
        Pad(out, padding, Char('0'));
        AppendNarrowAscii(out, pieces.body);
    } else {
        Pad(out, padding, Char(' '));
        AppendNarrowAscii(out, pieces.sign + pieces.prefix + pieces.body);
    }
}

// Text of the output's width, padded.
template <typename Char>
void EmitText(std::basic_string<Char>& out, const Spec& spec, std::basic_string<Char> text) {
    if (spec.precision >= 0 && text.size() > static_cast<std::size_t>(spec.precision))
        text.resize(static_cast<std::size_t>(spec.precision));
    const std::size_t width = static_cast<std::size_t>(spec.width);
    const std::size_t padding = width > text.size() ? width - text.size() : 0;
    if (!spec.left) Pad(out, padding, Char(' '));
    out += text;
    if (spec.left) Pad(out, padding, Char(' '));
}

std::wstring_view WideView(const FormatArg& arg) {
    return arg.TextLength() == FormatArg::kTerminated
               ? std::wstring_view(arg.AsWide())
               : std::wstring_view(arg.AsWide(), arg.TextLength());
}

std::string_view NarrowView(const FormatArg& arg) {
    return arg.TextLength() == FormatArg::kTerminated
               ? std::string_view(arg.AsNarrow())
               : std::string_view(arg.AsNarrow(), arg.TextLength());
}

std::wstring TextAsWide(const FormatArg& arg) {
    if (arg.kind() == FormatArg::Kind::kWideText)
        return arg.AsWide() == nullptr ? L"(null)" : std::wstring(WideView(arg));
    return arg.AsNarrow() == nullptr ? L"(null)" : Utf8ToWide(NarrowView(arg));
}

std::string TextAsNarrow(const FormatArg& arg) {
    if (arg.kind() == FormatArg::Kind::kNarrowText)
        return arg.AsNarrow() == nullptr ? "(null)" : std::string(NarrowView(arg));
    return arg.AsWide() == nullptr ? "(null)" : WideToUtf8(WideView(arg));
}

template <typename Char>
std::basic_string<Char> TextOf(const FormatArg& arg) {
    if constexpr (sizeof(Char) == 1)
        return TextAsNarrow(arg);
    else
        return TextAsWide(arg);
}

// Narrow text is cut by precision in bytes, as C does; a cut must not split a UTF-8 sequence.
void TrimBrokenUtf8Tail(std::string& text) {
    std::size_t end = text.size();
    std::size_t start = end;
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    if (start == 0) return;
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (end - (start - 1) < need) text.resize(start - 1);
}

template <typename Char>
std::basic_string<Char> CharacterOf(std::int64_t code) {
    if constexpr (sizeof(Char) == 1) {
        if (code >= 0 && code < 0x80) return std::string(1, static_cast<char>(code));
        return WideToUtf8(std::wstring(1, static_cast<wchar_t>(code)));
    } else {
        return std::wstring(1, static_cast<wchar_t>(code));
    }
}

// Reads flags, width, precision and length of a conversion starting after its '%'. `next` is
// moved past what was read. '*' takes integer arguments through `take`.
template <typename Char, typename Take>
bool ParseSpec(std::basic_string_view<Char> format, std::size_t& next, Spec& spec, Take take) {
    const auto at = [&](std::size_t i) -> std::uint32_t {
        return i < format.size() ? static_cast<std::uint32_t>(format[i]) : 0;
    };
    for (;; ++next) {
        const std::uint32_t c = at(next);
        if (c == '-')
            spec.left = true;
        else if (c == '+')
            spec.plus = true;
        else if (c == ' ')
            spec.space = true;
        else if (c == '#')
            spec.alternate = true;
        else if (c == '0')
            spec.zero = true;
        else
            break;
    }
    const auto readNumber = [&]() {
        std::int64_t value = 0;
        while (IsDigit(at(next))) {
            value = std::min<std::int64_t>(value * 10 + (at(next) - '0'), kMaxWidthOrPrecision);
            ++next;
        }
        return static_cast<std::int32_t>(value);
    };
    if (at(next) == '*') {
        ++next;
        std::int64_t width = 0;
        if (!take(width)) spec.starFault = true;
        if (width < 0) {
            spec.left = true;
            width = -width;
        }
        spec.width = static_cast<std::int32_t>(std::min<std::int64_t>(width, kMaxWidthOrPrecision));
    } else {
        spec.width = readNumber();
    }
    if (at(next) == '.') {
        ++next;
        if (at(next) == '*') {
            ++next;
            std::int64_t precision = 0;
            if (!take(precision)) spec.starFault = true;
            spec.precision = precision < 0 ? -1
                                           : static_cast<std::int32_t>(std::min<std::int64_t>(
                                                 precision, kMaxWidthOrPrecision));
        } else {
            spec.precision = readNumber();
        }
    }
    for (;;) {
        const std::uint32_t c = at(next);
        if (c == 'h') {
            spec.length = spec.length == Length::kShort ? Length::kChar : Length::kShort;
            spec.narrowText = true;
        } else if (c == 'l' || c == 'w') {
            spec.length = spec.length == Length::kLong ? Length::kLongLong : Length::kLong;
            spec.wideText = true;
        } else if (c == 'L' || c == 'q') {
            spec.length = Length::kLongLong;
        } else if (c == 'z' || c == 'j' || c == 't') {
            spec.length = Length::kSize;
        } else if (c == 'I') {
            if (at(next + 1) == '6' && at(next + 2) == '4') {
                spec.length = Length::kLongLong;
                next += 2;
            } else if (at(next + 1) == '3' && at(next + 2) == '2') {
                spec.length = Length::kNone;
                next += 2;
            } else {
                spec.length = Length::kSize;
            }
        } else {
            break;
        }
        ++next;
    }
    const std::uint32_t c = at(next);
    if (c == 0 || c > 0x7F) return false;
    spec.conversion = static_cast<char>(c);
    ++next;
    return true;
}

template <typename Char>
FormatReport FormatAny(std::basic_string_view<Char> format, std::span<const FormatArg> args,
                       std::basic_string<Char>& out) {
    Writer<Char> writer{out, {}};
    std::size_t used = 0;
    bool missing = false;
    const auto takeInteger = [&](std::int64_t& value) {
        if (used >= args.size()) {
            missing = true;
            return false;
        }
        const FormatArg& arg = args[used++];
        if (!IsInteger(arg)) return false;
        value = IntegerAsSigned(arg);
        return true;
    };

    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] != Char('%')) {
            out.push_back(format[i++]);
            continue;
        }
        const std::size_t start = i;
        if (i + 1 < format.size() && format[i + 1] == Char('%')) {
            out.push_back(Char('%'));
            i += 2;
            continue;
        }
        std::size_t next = i + 1;
        Spec spec;
        missing = false;
        if (!ParseSpec(format, next, spec, takeInteger)) {
            writer.Fault(FormatFault::kBadConversion, start);
            writer.Marker();
            i = std::max(next, i + 1);
            continue;
        }
        i = next;
        if (spec.starFault) {
            // The conversion still takes its argument, so that the ones after it stay in place.
            if (spec.conversion != '%' && used < args.size()) ++used;
            writer.Fault(missing ? FormatFault::kMissingArgument : FormatFault::kWrongArgument,
                         start);
            writer.Marker();
            continue;
        }
        const char c = spec.conversion;
        if (c == 'n') {
            if (used < args.size()) ++used;
            writer.Fault(FormatFault::kWriteCount, start);
            writer.Marker();
            continue;
        }
        static constexpr std::string_view kKnown = "diuoxXfFeEgGaAcCsSp";
        if (kKnown.find(c) == std::string_view::npos) {
            writer.Fault(FormatFault::kBadConversion, start);
            writer.Marker();
            continue;
        }
        if (used >= args.size()) {
            writer.Fault(FormatFault::kMissingArgument, start);
            writer.Marker();
            continue;
        }
        const FormatArg& arg = args[used++];
        switch (c) {
            case 'd':
            case 'i':
            case 'u':
            case 'o':
            case 'x':
            case 'X':
                if (!IsInteger(arg)) break;
                EmitPieces(out, spec, RenderInteger(spec, arg));
                continue;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                if (arg.kind() != FormatArg::Kind::kFloating) break;
                EmitPieces(out, spec, RenderFloating(spec, arg.AsFloating()));
                continue;
            case 'c':
            case 'C':
                if (!IsInteger(arg)) break;
                EmitText(out, Spec{.left = spec.left, .width = spec.width},
                         CharacterOf<Char>(IntegerAsSigned(arg)));
                continue;
            case 's':
            case 'S': {
                if (!IsText(arg)) break;
                std::basic_string<Char> text = TextOf<Char>(arg);
                if constexpr (sizeof(Char) == 1) {
                    if (spec.precision >= 0 && text.size() > std::size_t(spec.precision)) {
                        text.resize(static_cast<std::size_t>(spec.precision));
                        TrimBrokenUtf8Tail(text);
                    }
                }
                EmitText(out, spec, std::move(text));
                continue;
            }
            case 'p': {
                if (arg.kind() != FormatArg::Kind::kPointer) break;
                Pieces pieces;
                pieces.prefix = "0x";
                pieces.body =
                    UnsignedDigits(reinterpret_cast<std::uintptr_t>(arg.AsPointer()), 16, false);
                EmitPieces(out, spec, pieces);
                continue;
            }
            default:
                break;
        }
        writer.Fault(FormatFault::kWrongArgument, start);
        writer.Marker();
    }
    if (used < args.size() && writer.report.fault == FormatFault::kNone) {
        writer.report.fault = FormatFault::kUnusedArguments;
        writer.report.offset = format.size();
    }
    return writer.report;
}

template <typename Char>
std::int32_t CopyInto(Char* buffer, std::size_t capacity, const std::basic_string<Char>& text,
                      FormatReport& report) {
    if (capacity == 0 || buffer == nullptr) {
        report.fault = FormatFault::kTruncated;
        return -1;
    }
    const std::size_t fits = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), fits, buffer);
    buffer[fits] = Char(0);
    if (fits < text.size()) {
        if (report.ok()) report.fault = FormatFault::kTruncated;
        return -1;
    }
    return static_cast<std::int32_t>(std::min<std::size_t>(fits, INT32_MAX));
}

}  // namespace

std::wstring FormatWide(std::wstring_view format, std::span<const FormatArg> args,
                        FormatReport* report) {
    std::wstring out;
    const FormatReport result = FormatAny<wchar_t>(format, args, out);
    if (report != nullptr) *report = result;
    return out;
}

std::string FormatNarrow(std::string_view format, std::span<const FormatArg> args,
                         FormatReport* report) {
    std::string out;
    const FormatReport result = FormatAny<char>(format, args, out);
    if (report != nullptr) *report = result;
    return out;
}

std::int32_t FormatIntoWide(wchar_t* buffer, std::size_t capacity, std::wstring_view format,
                            std::span<const FormatArg> args, FormatReport* report) {
    FormatReport result;
    const std::wstring text = FormatWide(format, args, &result);
    const std::int32_t written = CopyInto(buffer, capacity, text, result);
    if (report != nullptr) *report = result;
    return written;
}

std::int32_t FormatIntoNarrow(char* buffer, std::size_t capacity, std::string_view format,
                              std::span<const FormatArg> args, FormatReport* report) {
    FormatReport result;
    std::string text = FormatNarrow(format, args, &result);
    const bool fits = capacity > 0 && text.size() < capacity;
    if (capacity > 0 && !fits) {
        text.resize(capacity - 1);
        TrimBrokenUtf8Tail(text);
    }
    std::int32_t written = CopyInto(buffer, capacity, text, result);
    if (!fits) {
        if (result.ok()) result.fault = FormatFault::kTruncated;
        written = -1;
    }
    if (report != nullptr) *report = result;
    return written;
}

FormatReport CheckWideFormat(std::wstring_view format, std::span<const FormatArg::Kind> kinds) {
    std::vector<FormatArg> args;
    args.reserve(kinds.size());
    for (FormatArg::Kind kind : kinds) {
        switch (kind) {
            case FormatArg::Kind::kSigned:
                args.emplace_back(std::int64_t{0});
                break;
            case FormatArg::Kind::kUnsigned:
                args.emplace_back(std::uint64_t{0});
                break;
            case FormatArg::Kind::kFloating:
                args.emplace_back(0.0);
                break;
            case FormatArg::Kind::kNarrowText:
                args.emplace_back("");
                break;
            case FormatArg::Kind::kWideText:
                args.emplace_back(L"");
                break;
            case FormatArg::Kind::kPointer:
                args.emplace_back(static_cast<const void*>(nullptr));
                break;
        }
    }
    FormatReport report;
    FormatWide(format, args, &report);
    return report;
}

}  // namespace zun::os
