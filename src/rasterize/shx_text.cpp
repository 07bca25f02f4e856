// Text codes and the SHX text line.
//
// Each character is one shape, drawn at the pen with the scale height / above (the font's
// number of shape units to the cap height); the shape leaves the pen at the start of the next
// character. Over- and underlines are toggled by codes and run from 0.15 h left of the pen where
// they start to 0.15 h left of the pen where they end, 1.2 h above and 0.2 h below the baseline.
// A space that the font lacks moves the pen 0.6 h on and draws nothing, as the host measures it;
// any other character the font lacks is drawn as its "?".
#include "rasterize/shx_text.h"

#include <cctype>
#include <cstdlib>

#include "shell/prompt_table.h"

namespace {

constexpr int32_t kBackslash = 92;
constexpr int32_t kLetterU = 85;
constexpr int32_t kLetterM = 77;
constexpr int32_t kPlus = 43;
constexpr int32_t kSpace = 32;
constexpr int32_t kPercent = 37;
constexpr double kLineLead = 0.15;      // of the height, left of the pen
constexpr double kOverlineRise = 1.2;   // of the height, above the baseline
constexpr double kUnderlineDrop = 0.2;  // of the height, below the baseline
constexpr double kWordSpacing = 0.6;    // of the height: a space the font lacks

enum class CodeState { kPlain, kPercent, kDoublePercent, kDigits, kBackslash, kAfterU, kHex };

struct TextLineFonts {
    ShxFont* main = nullptr;
    ShxFont* big = nullptr;
    ~TextLineFonts() {
        ShxCloseFontFile(main);
        ShxCloseFontFile(big);
    }
};

// A character and the font that serves it; a space the font lacks is blank, not its "?".
struct Character {
    int32_t code = 0;
    ShxFont* font = nullptr;
    ShxShapeBytes bytes;
    bool blank = false;
};

// A line toggled by codes.
struct RuledLine {
    int32_t count = 0;
    gPoint start;
};

}  // namespace

std::vector<int32_t> ParseTextCodes(const std::string& text, bool backslashIsLeadByte) {
    std::vector<int32_t> codes;
    CodeState state = CodeState::kPlain;
    std::string collected;
    for (const char c : text) {
        const int32_t byte = static_cast<uint8_t>(c);
        const bool escape = byte == kBackslash && backslashIsLeadByte;
        switch (state) {
            case CodeState::kPlain:
                if (byte == '%')
                    state = CodeState::kPercent;
                else if (escape)
                    state = CodeState::kBackslash;
                else
                    codes.push_back(byte);
                break;
            case CodeState::kPercent:
                if (byte == '%') {
                    state = CodeState::kDoublePercent;
                } else if (escape) {
                    codes.push_back(kPercent);
                    state = CodeState::kBackslash;
                } else {
                    codes.push_back(kPercent);
                    codes.push_back(byte);
                    state = CodeState::kPlain;
                }
                break;
            case CodeState::kDoublePercent:
                state = CodeState::kPlain;
                switch (std::toupper(byte)) {
                    case '%':
                        codes.push_back(kPercent);
                        break;
                    case 'C':
                        codes.push_back(kShxDiameterCode);
                        break;
                    case 'D':
                        codes.push_back(kShxDegreeCode);
                        break;
                    case 'P':
                        codes.push_back(kShxPlusMinusCode);
                        break;
                    case 'O':
                        codes.push_back(kShxOverlineToggle);
                        break;
                    case 'U':
                        codes.push_back(kShxUnderlineToggle);
                        break;
                    default:
                        if (byte == kBackslash) {
                            state = CodeState::kBackslash;
                        } else if (std::isdigit(byte)) {
                            collected.assign(1, c);
                            state = CodeState::kDigits;
                        }
                }
                break;
            case CodeState::kDigits:
                if (std::isdigit(byte)) {
                    collected += c;
                    if (collected.size() == 3) {
                        codes.push_back(std::atoi(collected.c_str()));
                        state = CodeState::kPlain;
                    }
                } else {
                    codes.push_back(std::atoi(collected.c_str()));
                    codes.push_back(byte);
                    state = CodeState::kPlain;
                }
                break;
            case CodeState::kBackslash:
                if (byte == 'U') {
                    state = CodeState::kAfterU;
                } else {
                    codes.push_back(kBackslash);
                    codes.push_back(byte);
                    state = CodeState::kPlain;
                }
                break;
            case CodeState::kAfterU:
                if (byte == '+') {
                    collected.clear();
                    state = CodeState::kHex;
                } else {
                    codes.push_back(kBackslash);
                    codes.push_back(kLetterU);
                    codes.push_back(byte);
                    state = CodeState::kPlain;
                }
                break;
            case CodeState::kHex:
                collected += c;
                if (collected.size() == 4) {
                    codes.push_back(
                        static_cast<int32_t>(std::strtol(collected.c_str(), nullptr, 16)));
                    state = CodeState::kPlain;
                }
                break;
        }
    }
    return codes;
}

int32_t ParseHex4(const int32_t* codes) {
    int32_t value = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t c = codes[i] >= 0 && codes[i] < 256 ? std::toupper(codes[i]) : -1;
        int32_t digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return 0;
        value = value * 16 + digit;
    }
    return value;
}

namespace {

// Picks the character at codes[i] and the font for it; i moves past what it consumes.
Character TakeCharacter(const std::vector<int32_t>& codes, size_t& i, const TextLineFonts& fonts) {
    const size_t left = codes.size() - i - 1;  // codes after this one
    int32_t code = codes[i];
    int32_t bigCode = -1;
    if (code == kBackslash && fonts.main && fonts.main->type == kShxUnifont && left >= 6 &&
        codes[i + 1] == kLetterU && codes[i + 2] == kPlus) {
        if (const int32_t value = ParseHex4(&codes[i + 3]); value != 0) {
            code = value;
            i += 6;
        }
    } else if (code == kBackslash && fonts.big && left >= 7 && codes[i + 1] == kLetterM &&
               codes[i + 2] == kPlus) {
        if (const int32_t value = ParseHex4(&codes[i + 4]); value != 0) {
            bigCode = value;
            i += 7;
        }
    } else if (code == kSpace && fonts.big) {
        bigCode = kSpace;
    } else if (fonts.big && ShxIsLeadByte(fonts.big, code) && left >= 1) {
        bigCode = code * 256 + codes[i + 1];
        ++i;
    }
    if (bigCode >= 0) {
        if (const ShxShapeBytes bytes = ShxGetShape(fonts.big, bigCode, "")) {
            return {bigCode, fonts.big, bytes};
        }
        code = bigCode;
    }
    if (code == kSpace && fonts.main && fonts.main->inMemory &&
        !ShxFindShape(fonts.main, kSpace, ""))
        return {code, fonts.main, {}, true};
    return {code, fonts.main, ShxGetShape(fonts.main, code & 0xffff, "")};
}

}  // namespace

int32_t DrawShxTextLine(const std::string& text, std::string bigfontName, std::string fontName,
                        const TextPlacement& placement, int32_t verticalText, ShxStrokeSink& sink,
                        bool fillGlyphs, gPoint* penEnd) {
    TextLineFonts fonts;
    if (!fontName.empty() && !(fonts.main = ShxLoadFont(kShxReadMetrics, fontName, nullptr)))
        return kShxShapeFailed;
    if (!bigfontName.empty() && !(fonts.big = ShxLoadFont(kShxReadMetrics, bigfontName, nullptr)))
        return kShxShapeFailed;
    // A backslash opens the \U+ escapes unless the system code page may take it for the
    // second byte of a character.
    std::vector<int32_t> codes =
        ParseTextCodes(text, IsDbcsLeadByteAcp(static_cast<uint8_t>(kBackslash)) == 1);
    const GlyphMatrix matrix = BuildGlyphMatrix(placement);
    const gPoint origin = placement.insertion;
    const double h = placement.height;
    ShapePen pen;
    RuledLine overline, underline;
    auto lineStart = [&](double rise) -> gPoint {
        return {pen.current.x - kLineLead * h, pen.current.y + rise * h};
    };
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == kShxOverlineToggle) {
            if (overline.count++ == 0) overline.start = lineStart(kOverlineRise);
        } else if (codes[i] == kShxUnderlineToggle) {
            if (underline.count++ == 0) underline.start = lineStart(-kUnderlineDrop);
        } else {
            const Character character = TakeCharacter(codes, i, fonts);
            if (character.blank) {
                if (verticalText == 1)
                    pen.current.y -= kWordSpacing * h;
                else
                    pen.current.x += kWordSpacing * h;
                continue;
            }
            if (!character.bytes) return kShxShapeFailed;
            if (character.font->above == 0) {
                // No metrics: the font cannot say how large its shapes are.
                ShxReleaseShapeBuffer(character.font);
                ShxReportFontError(shxprompt::kNoMetrics, character.font->name);
                return kShxShapeFailed;
            }
            double scale = h / character.font->above;
            if (fillGlyphs) StrokeCollector().mode = character.font->type1Companion;
            if (ShxDrawShape(character.font, character.bytes, origin, matrix, pen, scale,
                             placement.rotation, verticalText, sink) != kShxShapeDone)
                return kShxShapeFailed;
        }
        for (auto [line, rise] :
             {std::pair{&overline, kOverlineRise}, std::pair{&underline, -kUnderlineDrop}}) {
            if (line->count != 2) continue;
            line->count = 0;
            if (DrawGlyphLine(line->start, lineStart(rise), matrix, origin, sink) != 0)
                return kShxShapeFailed;
        }
    }
    for (auto [line, rise] :
         {std::pair{&overline, kOverlineRise}, std::pair{&underline, -kUnderlineDrop}}) {
        if (line->count == 1 && DrawGlyphLine(line->start, lineStart(rise), matrix, origin, sink))
            return kShxShapeFailed;
    }
    if (penEnd) *penEnd = pen.current;
    return kShxShapeDone;
}

int32_t DrawShapeFromFiles(const std::vector<std::string>& shapeFiles, const std::string& shapeName,
                           const TextPlacement& placement, ShxStrokeSink& sink) {
    bool anyLoaded = false;
    for (std::string file : shapeFiles) {
        ShxFont* font = ShxLoadFont(kShxSkipMetrics, file, nullptr);
        if (!font) continue;
        anyLoaded = true;
        const ShxShapeBytes bytes = ShxFindShape(font, 0, shapeName);
        if (!bytes) continue;
        TextPlacement unmirrored = placement;
        unmirrored.backward = unmirrored.upsideDown = 0;
        ShapePen pen;
        double scale = placement.height;
        return ShxDrawShape(font, bytes, placement.insertion, BuildGlyphMatrix(unmirrored), pen,
                            scale, placement.rotation, 0, sink);
    }
    if (!anyLoaded) return kShxShapeDone;
    ShxReportShapeError(shxprompt::kShapeNotFound, shapeFiles.empty() ? "" : shapeFiles[0],
                        shapeName);
    return kShxShapeFailed;
}
