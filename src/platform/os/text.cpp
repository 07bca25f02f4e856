// UTF-8, code page 1252 and case mapping of wide text; see text.h.
#include "platform/os/text.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace zun::os {

namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}
bool IsScalar(char32_t c) {
    return c <= kMaxCodePoint && !IsSurrogate(c);
}

// Decodes one UTF-8 sequence at `i`; returns false (and moves one byte) for a malformed one.
bool DecodeOne(std::string_view text, std::size_t& i, char32_t& out) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        out = lead;
        ++i;
        return true;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++i;
        return false;
    }
    if (i + length > text.size()) {
        ++i;
        return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || !IsScalar(value)) {
        ++i;
        return false;
    }
    out = value;
    i += length;
    return true;
}

void EncodeOne(char32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Bytes 0x80 to 0x9F of code page 1252; the unassigned ones map to the C1 control of their value.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// Most text read (prompts, dialog files, settings, names) is ASCII, which stands for itself in
// every form here: the conversions below copy such stretches as they are and decode or encode
// only the characters between them.

// Narrow text is scanned and widened a word of bytes at a time: a word without a high bit is
// ASCII.
constexpr std::size_t kWordBytes = sizeof(std::uint64_t);
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

namespace {

// Whether the kWordBytes bytes at `at` are all ASCII.
bool IsAsciiWord(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, kWordBytes);
    return (word & kHighBits) == 0;
}

// Copies the kWordBytes characters at `get`, all of them ASCII, into `put`, each as an Out. They
// go through a copy, which the stores cannot change, so that they may be vectored, and as
// unsigned values, which widen by filling with zeros rather than with copies of the top bit.
template <typename In, typename Out>
void CopyWord(const In* get, Out* put) {
    std::make_unsigned_t<In> word[kWordBytes];
    std::memcpy(word, get, sizeof word);
    for (std::size_t j = 0; j < kWordBytes; ++j) put[j] = static_cast<Out>(word[j]);
}

}  // namespace

// The end of the stretch of ASCII characters that starts at `i`.
template <typename Char>
std::size_t AsciiEnd(std::basic_string_view<Char> text, std::size_t i) {
    if constexpr (sizeof(Char) == 1) {
        while (i + kWordBytes <= text.size() && IsAsciiWord(text.data() + i)) i += kWordBytes;
    }
    while (i < text.size() && static_cast<std::make_unsigned_t<Char>>(text[i]) < 0x80) ++i;
    return i;
}

// Appends text[from, to), all of it ASCII, to `out`, one character for each, a word at a time.
template <typename In, typename Out>
void AppendAscii(std::basic_string_view<In> text, std::size_t from, std::size_t to,
                 std::basic_string<Out>& out) {
    const std::size_t at = out.size();
    const std::size_t size = to - from;
    out.resize(at + size);
    Out* const put = out.data() + at;
    const In* const get = text.data() + from;
    std::size_t k = 0;
    for (; k + kWordBytes <= size; k += kWordBytes) CopyWord(get + k, put + k);
    for (; k < size; ++k) put[k] = static_cast<Out>(get[k]);
}

std::wstring Utf8ToWide(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t plain = AsciiEnd(text, i);
        AppendAscii(text, i, plain, out);
        if ((i = plain) == text.size()) break;
        char32_t c = 0;
        out.push_back(DecodeOne(text, i, c) ? static_cast<wchar_t>(c) : kReplacementCharacter);
    }
    return out;
}

std::optional<std::wstring> Utf8ToWideStrict(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t plain = AsciiEnd(text, i);
        AppendAscii(text, i, plain, out);
        if ((i = plain) == text.size()) break;
        char32_t c = 0;
        if (!DecodeOne(text, i, c)) return std::nullopt;
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t plain = AsciiEnd(text, i);
        AppendAscii(text, i, plain, out);
        if ((i = plain) == text.size()) break;
        const auto c = static_cast<char32_t>(text[i]);
        EncodeOne(IsScalar(c) ? c : char32_t{kReplacementCharacter}, out);
    }
    return out;
}

std::optional<std::string> WideToUtf8Strict(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        const auto c = static_cast<char32_t>(w);
        if (!IsScalar(c)) return std::nullopt;
        EncodeOne(c, out);
    }
    return out;
}

namespace {

// A code page 1252 byte as a wide character; kept here, as the exported function below is not
// folded into the loop that converts whole texts.
constexpr wchar_t MapCp1252(std::uint8_t byte) {
    if (byte >= 0x80 && byte < 0xA0) return static_cast<wchar_t>(kCp1252High[byte - 0x80]);
    return static_cast<wchar_t>(byte);
}

// Every byte's wide character, so that a whole text converts with one load a byte and no test.
constexpr auto kCp1252Wide = [] {
    std::array<wchar_t, 256> wide{};
    for (std::size_t byte = 0; byte < wide.size(); ++byte)
        wide[byte] = MapCp1252(static_cast<std::uint8_t>(byte));
    return wide;
}();

}  // namespace

wchar_t Cp1252ToWideChar(std::uint8_t byte) {
    return MapCp1252(byte);
}

std::optional<std::uint8_t> WideCharToCp1252(wchar_t character) {
    const auto c = static_cast<char32_t>(character);
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
    for (std::size_t k = 0; k < kCp1252High.size(); ++k)
        if (kCp1252High[k] == c) return static_cast<std::uint8_t>(0x80 + k);
    return std::nullopt;
}

// Texts are converted a word of bytes at a time: an ASCII word's bytes widen as they are, which
// the compiler does with vector instructions.
std::wstring Cp1252ToWide(std::string_view bytes) {
    std::wstring out(bytes.size(), L'\0');
    wchar_t* const put = out.data();
    std::size_t i = 0;
    for (; i + kWordBytes <= bytes.size(); i += kWordBytes) {
        if (IsAsciiWord(bytes.data() + i)) {
            CopyWord(bytes.data() + i, put + i);
        } else {
            for (std::size_t k = 0; k < kWordBytes; ++k)
                put[i + k] = kCp1252Wide[static_cast<std::uint8_t>(bytes[i + k])];
        }
    }
    for (; i < bytes.size(); ++i) put[i] = kCp1252Wide[static_cast<std::uint8_t>(bytes[i])];
    return out;
}

std::string WideToCp1252(std::wstring_view text, char replacement) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        const auto byte = WideCharToCp1252(w);
        out.push_back(byte ? static_cast<char>(*byte) : replacement);
    }
    return out;
}

// Simple one-to-one case mapping over the scripts the drawings are written in: ASCII, Latin-1,
// Latin Extended-A (pairs of capital and small letter), Greek and Cyrillic.
wchar_t ToUpperChar(wchar_t character) {
    const auto c = static_cast<char32_t>(character);
    if (c >= 'a' && c <= 'z') return static_cast<wchar_t>(c - 0x20);
    if (c < 0x80) return character;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<wchar_t>(c - 0x20);
    if (c == 0xFF) return static_cast<wchar_t>(0x178);
    if (c >= 0x100 && c <= 0x17F) {
        // Two runs of pairs: even capital / odd small, except 0x139..0x148 and 0x179..0x17E,
        // where the capital is odd; 0x138 and 0x149 have no capital.
        const bool oddCapital = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (c == 0x131) return L'I';
        if (c == 0x138 || c == 0x149 || c == 0x17F) return character;
        if (oddCapital) return (c % 2 == 0) ? static_cast<wchar_t>(c - 1) : character;
        return (c % 2 == 1) ? static_cast<wchar_t>(c - 1) : character;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<wchar_t>(c - 0x20);
    if (c >= 0x430 && c <= 0x44F) return static_cast<wchar_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return static_cast<wchar_t>(c - 0x50);
    return character;
}

wchar_t ToLowerChar(wchar_t character) {
    const auto c = static_cast<char32_t>(character);
    if (c >= 'A' && c <= 'Z') return static_cast<wchar_t>(c + 0x20);
    if (c < 0x80) return character;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<wchar_t>(c + 0x20);
    if (c == 0x178) return static_cast<wchar_t>(0xFF);
    if (c >= 0x100 && c <= 0x17F) {
        const bool oddCapital = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (c == 0x130) return L'i';
        if (c == 0x138 || c == 0x149 || c == 0x17F || c == 0x131) return character;
        if (oddCapital) return (c % 2 == 1) ? static_cast<wchar_t>(c + 1) : character;
        return (c % 2 == 0) ? static_cast<wchar_t>(c + 1) : character;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<wchar_t>(c + 0x20);
    if (c >= 0x410 && c <= 0x42F) return static_cast<wchar_t>(c + 0x20);
    if (c >= 0x400 && c <= 0x40F) return static_cast<wchar_t>(c + 0x50);
    return character;
}

std::wstring ToUpper(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) c = ToUpperChar(c);
    return out;
}

std::wstring ToLower(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) c = ToLowerChar(c);
    return out;
}

int CompareIgnoringCase(std::wstring_view a, std::wstring_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<std::uint32_t>(ToUpperChar(a[i]));
        const auto y = static_cast<std::uint32_t>(ToUpperChar(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() && CompareIgnoringCase(a, b) == 0;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return EqualIgnoringCase(Utf8ToWide(a), Utf8ToWide(b));
}

}  // namespace zun::os
