// Reading "zunrast.cfg" into a settings record.
//
// The reader takes the file a line at a time (1021 characters at most; a longer line reads as
// several), finds the key before the first "=" and the value after it, and applies the key's
// rule. A line that cannot be applied is reported on the command line and the reading goes on.
#include "shell/configuration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/cad/editor.h"
#include "platform/os/file_replace.h"
#include "platform/os/format.h"
#include "platform/os/numbers.h"
#include "platform/os/text.h"
#include "platform/os/win32.h"
#include "shell/command_table.h"
#include "shell/error_report.h"
#include "shell/feature_hooks.h"
#include "shell/keyword_tables.h"
#include "shell/path_utils.h"
#include "shell/prompt_table.h"
#include "shell/settings.h"
#include "support/qova_prompts.h"

namespace {

constexpr int32_t kLineLimit = 1021;
constexpr std::size_t kKeyLimit = 249;
constexpr std::size_t kTokenLimit = 21;
constexpr std::size_t kRecognitionTokenCount = 10;
constexpr std::size_t kDefaultExtensionLimit = 8;
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Main prompts the rules compare values with.
constexpr int32_t kNoneWords[] = {prompt::kWordOffOffset, prompt::kWordNoneOffset};
constexpr int32_t kCfg49Words[] = {prompt::kProfileDefault, prompt::kProfileDraft,
                                   prompt::kProfileFine};

// Configuration key codes.
enum Key : int32_t {
    kOutputFormat = 0,
    kOutputFolder = 1,
    kCfg2 = 2,
    kSaveAngle = 3,
    kImageColour = 4,
    kHighlightColour = 5,
    kPenWidth = 6,
    kInchScale = 7,
    kBackup = 8,
    kResolution = 9,
    kCfg10 = 10,
    kPlotFormat = 11,
    kCfg12 = 12,
    kPaperSize = 13,
    kPlotResolution = 14,
    kCfg15 = 15,
    kCfg16 = 16,
    kCfg17 = 17,
    kCfg19 = 19,
    kExtensionList = 20,
    kOutputExtension = 21,
    kMillimetreScale = 22,
    kFirstColourPen = 24,
    kLastColourPen = 30,
    kRubWidth = 31,
    kRecogThreshold = 32,
    kMinCharSize = 33,
    kMaxCharSize = 34,
    kSpaceSize = 35,
    kCharAlignment = 36,
    kRecognitionTokens = 37,
    kTextHeights = 38,
    kMaxSpaces = 39,
    kRecognitionName = 40,
    kRecognitionFile = 41,
    kNumberedPen = 42,
    kCfg43 = 43,
    kDisableCommand = 44,
    kTiffSaveOption = 46,
    kBackupExtension = 47,
    kCfg48 = 48,
    kCfg49 = 49,
    kCfg50 = 50,
    kCfg51 = 51,
    kCfg53 = 53,
    kCfg54 = 54,
    kCfg55 = 55,
    kMaxImageArea = 57,
    kImageLayer = 58,
    kResetOnImageChange = 61,
    kSkipImageSave = 62,
    kCfg63 = 63,
    kWordHighSim = 64,
    kWordLowSim = 65,
    kTouchFlag = 66,
    kWordCheckOff = 67,
    kRecognitionSettingsFile = 68,
    kRecognitionOptions = 69,
    kAccepted70 = 70,
    kCfg71 = 71,
    kCfg72 = 72,
    kGapJump = 73,
    kHatchLayer = 74,
    kLinestyleLayer = 75,
    kAccepted77 = 77,
    kWarpOption = 78,
    kKeepRasterized = 79,
    kAttachViewerImages = 81,
    kKeepSource = 82,
    kPdfAuthor = 83,
};

// A file the configuration names, as written when it can be read so, else as the host's file
// search finds it (the support folders hold the shipped files); empty when neither reads.
std::wstring ReadableFile(const std::wstring& name) {
    if (IsFileReadable(name.c_str())) return name;
    wchar_t found[kFindFileBuffer] = {};
    if (FindFileOnSearchPath(name.c_str(), found, kFindFileBuffer) == RTNORM &&
        IsFileReadable(found))
        return found;
    return {};
}

bool IsWhite(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f' || c == L'\v';
}

std::wstring TrimRight(std::wstring_view text) {
    std::size_t end = text.size();
    while (end > 0 && IsWhite(text[end - 1])) --end;
    return std::wstring(text.substr(0, end));
}

std::wstring Upper(std::wstring_view text) {
    return zun::os::ToUpper(text);
}

bool EqualsPrompt(const std::wstring& text, int32_t prompt) {
    return text == GetPrompt(prompt);
}

// The tokens of a list value; `tooLong` when a token over the limit ended the list.
std::vector<std::wstring> ReadTokens(std::wstring_view value, bool allowDot, bool& tooLong) {
    std::vector<std::wstring> tokens;
    tooLong = false;
    std::size_t at = 0;
    const auto isTokenChar = [&](wchar_t c) {
        return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
               c == L'*' || (allowDot && c == L'.');
    };
    for (;;) {
        const std::size_t start = at;
        while (at < value.size() && isTokenChar(value[at])) ++at;
        if (at == start) break;
        if (at - start > kTokenLimit) {
            tooLong = true;
            break;
        }
        tokens.emplace_back(value.substr(start, at - start));
        if (at >= value.size()) break;
        ++at;  // the character that ended the token
        while (at < value.size() && (value[at] == L' ' || value[at] == L'\t')) ++at;
    }
    return tokens;
}

// A configuration file as found on the search path: where, and what it held.
struct ConfigurationFile {
    std::wstring path;
    std::string bytes;
};

// The file is read at start-up and again whenever another drawing becomes current; a line that
// stays wrong is reported at the first reading that meets it only.
struct ConfigurationState {
    std::set<std::wstring> reported;  // the report texts said so far
    // The file start-up read before any drawing was current, until the first reload: reading
    // the same bytes again into the same record would set the same values, and text
    // recognition keeps one of each name and file it is handed.
    std::optional<ConfigurationFile> startUp;
};

ConfigurationState& Configuration() {
    static ConfigurationState state;
    return state;
}

// One reading of the file.
class ConfigurationReader {
public:
    explicit ConfigurationReader(RastSettings& record) : s_(record) {}

    void ReadLine(std::wstring line);
    void FinishPaperSize();

private:
    // Applies the key's rule; false when the value is invalid.
    bool Apply(int32_t code, const std::wstring& fullKey, const std::wstring& value);
    bool ApplyColour(int32_t& field, int32_t fallback, const std::wstring& value);
    bool ApplyWidth(double& width, int32_t& isDefault, const std::wstring& value);
    bool ApplyOutputFolder(const std::wstring& value);
    bool ApplyExtensionList(const std::wstring& value);
    bool ApplyTextHeights(const std::wstring& value);
    bool AddPen(int32_t colour, double width);
    bool YesNo(int32_t& field, int32_t fallback, const std::wstring& value);
    bool ScanIntRange(int32_t& field, int32_t low, int32_t high, int32_t fallback,
                      const std::wstring& value);
    bool IntRange(int32_t& field, int32_t low, int32_t high, int32_t fallback,
                  const std::wstring& value);
    bool ExactAngle(double& field, const double (&degrees)[4], double fallbackDegrees,
                    const std::wstring& value);
    void Report(const std::wstring& key, const std::wstring& value);

    RastSettings& s_;
    int32_t penCounter_ = 0;
};

void ConfigurationReader::Report(const std::wstring& key, const std::wstring& value) {
    const std::wstring report = FormatPrompt(prompt::kConfigLineNotUsed, key, value);
    if (!Configuration().reported.insert(report).second) return;
    acedPrompt(report.c_str());
    acedPrompt(FormatPrompt(prompt::kConfigLineHint).c_str());
    acedPrompt(L"\n");
}

void ConfigurationReader::ReadLine(std::wstring line) {
    if (line.rfind(L"REM ", 0) == 0 || line.rfind(L"rem ", 0) == 0) return;
    std::size_t first = 0;
    while (first < line.size() && IsWhite(line[first])) ++first;
    if (first == line.size()) return;
    const std::wstring rest = line.substr(first);
    const std::size_t equals = rest.find(L'=');
    if (equals == std::wstring::npos || equals < 2) {
        Report(TrimRight(rest), L"");
        return;
    }
    std::wstring key;
    for (const wchar_t c : TrimRight(rest.substr(0, equals)))
        if (c != L' ' && c != L'\t') key += c;
    key = Upper(key).substr(0, kKeyLimit);
    std::wstring lookup = key;
    const std::wstring prefix = GetPrompt(prompt::kKeyPen);
    if (!prefix.empty() && lookup.rfind(prefix, 0) == 0) lookup.resize(prefix.size());

    std::size_t valueStart = equals + 1;
    while (valueStart < rest.size() && IsWhite(rest[valueStart])) ++valueStart;
    const std::wstring rawValue = rest.substr(valueStart);
    const int32_t code = LookupKeyword(Keywords().configuration, lookup);
    if (code == kKeywordNotFound) {
        Report(key, rawValue);
        return;
    }
    if (rawValue.empty()) return;
    const std::wstring value = TrimRight(rawValue);
    if (!Apply(code, key, value)) Report(key, value);
}

bool ConfigurationReader::YesNo(int32_t& field, int32_t fallback, const std::wstring& value) {
    const int32_t answer = LookupKeyword(Keywords().YesNoKeywords, Upper(value));
    if (answer == 1 || answer == 0) {
        field = answer;
        return true;
    }
    field = fallback;
    return false;
}

bool ConfigurationReader::ScanIntRange(int32_t& field, int32_t low, int32_t high, int32_t fallback,
                                       const std::wstring& value) {
    int32_t number = 0;
    if (ScanText(value, number) && number >= low && number <= high) {
        field = number;
        return true;
    }
    field = fallback;
    return false;
}

bool ConfigurationReader::IntRange(int32_t& field, int32_t low, int32_t high, int32_t fallback,
                                   const std::wstring& value) {
    const int32_t number = zun::os::ParseInt32Prefix(value);
    if (number >= low && number <= high) {
        field = number;
        return true;
    }
    field = fallback;
    return false;
}

bool ConfigurationReader::ExactAngle(double& field, const double (&degrees)[4],
                                     double fallbackDegrees, const std::wstring& value) {
    double angle = 0;
    if (ScanText(value, angle)) {
        for (const double allowed : degrees) {
            if (angle == allowed) {
                field = angle * kRadiansPerDegree;
                return true;
            }
        }
    }
    field = fallbackDegrees * kRadiansPerDegree;
    return false;
}

bool ConfigurationReader::ApplyColour(int32_t& field, int32_t fallback, const std::wstring& value) {
    const std::wstring upper = Upper(value);
    const int32_t number = zun::os::ParseInt32Prefix(upper);
    const int32_t word = LookupKeyword(Keywords().colour, upper);
    if (number < 0 || number > 255 ||
        (word == kKeywordNotFound && upper.size() > 2 && number == 0)) {
        field = fallback;
        return false;
    }
    field = word != kKeywordNotFound ? word : number;
    return true;
}

bool ConfigurationReader::ApplyWidth(double& width, int32_t& isDefault, const std::wstring& value) {
    const std::wstring upper = Upper(value);
    const bool inches = s_.units == kUnitsInches;
    if (EqualsPrompt(upper, prompt::kWordDefaultWidth) || EqualsPrompt(upper, prompt::kWordTable)) {
        isDefault = 1;
        width = inches ? 0.01 : 0.25;
        return true;
    }
    double number = 0;
    if (ScanText(upper, number) && number > 0 && number <= 10000) {
        isDefault = 0;
        width = number;
        return true;
    }
    width = inches ? 0.02 : 0.5 / kMillimetresPerInch;
    return false;
}

bool ConfigurationReader::ApplyOutputFolder(const std::wstring& value) {
    if (Upper(value) == GetPrompt(prompt::kWordUserFolder)) {
        SetPerUserOutputFolder(s_);
        return true;
    }
    std::wstring drive, folder, name, extension;
    SplitPath(value, drive, folder, name, extension);
    bool valid = true;
    if (!FolderExists(drive, folder)) {
        valid = false;
    } else {
        s_.outputFolder = value;
        if (s_.outputFolder.back() != L'\\' && s_.outputFolder.back() != L'/')
            s_.outputFolder += L'/';
    }
    if (!IsFileWritable(s_.outputFolder.c_str())) {
        std::wstring documents;
        if (GetDocumentsFolder(documents)) s_.outputFolder = documents + L"/";
    }
    return valid;
}

bool ConfigurationReader::ApplyExtensionList(const std::wstring& value) {
    bool tooLong = false;
    const std::vector<std::wstring> tokens = ReadTokens(value, false, tooLong);
    s_.extensionList.clear();
    for (std::size_t j = 0; j < tokens.size(); ++j) {
        s_.extensionList.push_back(L"." + tokens[j]);
        if (j == 0) s_.defaultExtension = L"." + tokens[0].substr(0, kDefaultExtensionLimit);
    }
    return !tooLong;
}

bool ConfigurationReader::ApplyTextHeights(const std::wstring& value) {
    bool tooLong = false;
    const std::vector<std::wstring> tokens = ReadTokens(value, true, tooLong);
    std::size_t count = 0;
    for (const std::wstring& token : tokens) {
        if (count == 8) break;
        const double length = ParseLength(token, s_);
        if (length > 0) s_.cfg38Lengths[count++] = length;
    }
    for (; count < 8; ++count) s_.cfg38Lengths[count] = 0;
    return !tooLong;
}

bool ConfigurationReader::AddPen(int32_t colour, double width) {
    if (penCounter_ >= kPenCount || !(width > 0)) return false;
    s_.pens[penCounter_++] = {colour, width};
    return true;
}

bool ConfigurationReader::Apply(int32_t code, const std::wstring& fullKey,
                                const std::wstring& value) {
    const std::wstring upper = Upper(value);
    int32_t number = 0;
    double real = 0;
    switch (code) {
        case kOutputFormat: {
            const int32_t format = LookupKeyword(kOutputFormatTable, upper);
            const wchar_t* extension = format == kKeywordNotFound
                                           ? nullptr
                                           : GetKeywordText(kFormatExtensionTable, format);
            if (!extension) {
                s_.outputFormat = kDefaultOutputFormat;
                s_.outputExtension = kDefaultOutputExtension;
                return false;
            }
            s_.outputFormat = format;
            s_.outputExtension = L"." + std::wstring(extension);
            return true;
        }
        case kOutputFolder:
            return ApplyOutputFolder(value);
        case kCfg2:
            s_.cfg2 = ScanText(value, number) && (number == 1 || number == 2) ? number : 0;
            return true;
        case kSaveAngle:
            return ExactAngle(s_.cfg3Angle, {-90, -180, -270, 0}, -90, value);
        case kImageColour:
            return ApplyColour(s_.imageColour, 1, value);
        case kHighlightColour:
            return ApplyColour(s_.highlightColour, 3, value);
        case kPenWidth:
            return ApplyWidth(s_.lineWidthA, s_.lineWidthAIsDefault, value);
        case kRubWidth:
            return ApplyWidth(s_.lineWidthB, s_.lineWidthBIsDefault, value);
        case kInchScale:
            s_.units = kUnitsInches;
            if (ScanText(value, real) && real > 0) {
                s_.unitsPerInchX = s_.unitsPerInchY = real;
                return true;
            }
            s_.unitsPerInchX = s_.unitsPerInchY = 1.0;
            return false;
        case kMillimetreScale: {
            const bool valid = ScanText(value, real) && real > 0;
            s_.unitsPerInchX = s_.unitsPerInchY =
                valid ? real * kMillimetresPerInch : kMillimetresPerInch;
            s_.units = kUnitsMillimetres;
            for (int32_t i = 0; i < kPenCount; ++i)
                s_.pens[i] = {i + 1, (0.25 + 0.25 * i) / kMillimetresPerInch};
            return valid;
        }
        case kBackup:
            return YesNo(s_.makeBackup, 0, value);
        case kResolution:
            if (EqualsPrompt(upper, prompt::kWordFromImage)) {
                s_.defaultResolution = 0;
                return true;
            }
            if (ScanText(upper, real) && real >= 1 && real <= 32767) {
                s_.defaultResolution = s_.resolution = real;
                return true;
            }
            s_.defaultResolution = s_.resolution = 200;
            return false;
        case kCfg10:
            number = LookupKeyword(Keywords().configKey10, upper);
            s_.cfg10 = number >= 0 ? number : 0;
            return number >= 0;
        case kPlotFormat: {
            number = LookupKeyword(kPlotFormatTable, upper);
            s_.plotFormat = number >= 0 ? number : 12;
            if (s_.plotFormat == 9) s_.plotResolution = 300;
            return number >= 0;
        }
        case kCfg12:
            number = LookupKeyword(Keywords().configKey12, upper);
            s_.cfg12 = number >= 0 ? number : 1;
            return number >= 0;
        case kPaperSize: {
            number = LookupKeyword(kPaperSizeTable, upper);
            if (number != kKeywordNotFound) {
                s_.paperSize = number;
                return true;
            }
            double width = 0, height = 0;
            if (ParseTwoNumbers(width, height, value, L", ")) {
                s_.paperSize = kPaperSizeCustom;
                const double factor = s_.units == kUnitsMillimetres ? kMillimetresPerInch : 1;
                s_.paperWidth = width / factor;
                s_.paperHeight = height / factor;
                return true;
            }
            s_.paperSize = s_.units == kUnitsInches ? 0 : 5;
            return false;
        }
        case kPlotResolution: {
            number = zun::os::ParseInt32Prefix(value);
            const bool valid = number > 0;
            s_.plotResolution = valid ? number : 200;
            if (s_.plotFormat == 9) s_.plotResolution = 300;
            return valid;
        }
        case kCfg15:
            s_.cfg15Angle = LookupKeyword(kConfigAngleTable, value);
            return true;
        case kCfg16:
            s_.cfg16Text = value.substr(0, kShortTextLimit);
            return true;
        case kCfg17:
            s_.cfg17Text = value.substr(0, kPathLimit);
            return true;
        case kCfg19:
            if (EqualsPrompt(upper, kNoneWords[0]) || EqualsPrompt(upper, kNoneWords[1])) {
                s_.cfg19A = s_.cfg19B = 0;
                return true;
            }
            if (ParseTwoNumbers(s_.cfg19A, s_.cfg19B, value, L":=")) return true;
            s_.cfg19A = s_.cfg19B = 0;
            return false;
        case kExtensionList:
            return ApplyExtensionList(value);
        case kOutputExtension:
            s_.outputExtension = L"." + value.substr(0, 3);
            return true;
        case kRecogThreshold:
            return ScanIntRange(s_.recogThreshold, 0, 100, 100, upper);
        case kMinCharSize:
        case kMaxCharSize: {
            const double length = ParseLength(value, s_);
            if (!(length > 0)) return false;
            (code == kMinCharSize ? s_.minCharSize : s_.maxCharSize) = length;
            return true;
        }
        case kSpaceSize:
            real = zun::os::ParseDoublePrefix(upper);
            if (real > 0 && real <= 10) {
                s_.spaceSize = real;
                return true;
            }
            s_.spaceSize = 1;
            return false;
        case kCharAlignment:
            if (ScanText(upper, real) && real >= 0 && real <= 2) {
                s_.charAlignment = real;
                return true;
            }
            s_.charAlignment = 0;
            return false;
        case kRecognitionTokens: {
            bool tooLong = false;
            std::vector<std::wstring> tokens = ReadTokens(value, false, tooLong);
            if (tokens.size() > kRecognitionTokenCount) tokens.resize(kRecognitionTokenCount);
            std::vector<const wchar_t*> list;
            for (const std::wstring& token : tokens) list.push_back(token.c_str());
            list.push_back(nullptr);
            Hooks().recognitionTokens(list.data());
            return !tooLong;
        }
        case kTextHeights:
            return ApplyTextHeights(value);
        case kMaxSpaces:
            return ScanIntRange(s_.maxSpaces, 0, 100, 1, upper);
        case kRecognitionName:
            Hooks().addRecognitionName(value.c_str());
            return true;
        case kRecognitionFile:
            if (const std::wstring file = ReadableFile(value); !file.empty())
                Hooks().addRecognitionFile(file.c_str());
            return true;
        case kNumberedPen: {
            const std::wstring digits =
                fullKey.substr(std::wstring(GetPrompt(prompt::kKeyPen)).size());
            const int32_t colour = zun::os::ParseInt32Prefix(digits);
            if (colour < 1 || colour > 255) return false;
            return AddPen(colour, ParseLength(value, s_));
        }
        case kCfg43:
            return YesNo(s_.cfg43, 0, value);
        case kDisableCommand:
            return SetCommandEnabled((L"C:" + upper).c_str(), kCommandDisabled) != 0;
        case kTiffSaveOption:
            return ScanIntRange(s_.tiffSaveOption, 1, 5, 2, upper);
        case kBackupExtension:
            s_.backupExtension = value.substr(0, kExtensionLimit);
            return true;
        case kCfg48:
            return IntRange(s_.cfg48, 0, 7, 3, value);
        case kCfg49:
            for (const int32_t prompt : kCfg49Words) {
                if (EqualsPrompt(upper, prompt)) {
                    s_.cfg49Name = upper.substr(0, kExtensionLimit);
                    return true;
                }
            }
            return false;
        case kCfg50:
            return IntRange(s_.cfg50, 60, INT32_MAX, 60, value);
        case kCfg51:
            return IntRange(s_.cfg51, 0, 1, 0, value);
        case kCfg53:
            return ExactAngle(s_.cfg53Angle, {90, 180, 270, 0}, 0, value);
        case kCfg54:
            return IntRange(s_.cfg54, 0, 1, 1, value);
        case kCfg55:
            return IntRange(s_.cfg55, 0, 1, 1, value);
        case kMaxImageArea:
            real = zun::os::ParseDoublePrefix(value);
            if (real >= 0) {
                s_.maxImageArea = real;
                return true;
            }
            s_.maxImageArea = kDefaultMaxImageArea;
            return false;
        case kImageLayer:
            s_.imageFolder = value.substr(0, kNameLimit);
            return true;
        case kResetOnImageChange:
            return YesNo(s_.resetOnImageChange, 0, value);
        case kSkipImageSave:
            return YesNo(s_.skipImageSave, 0, value);
        case kCfg63:
            return YesNo(s_.cfg63, 0, value);
        case kWordHighSim:
            return ScanIntRange(s_.wordHighSim, 0, 100, 100, upper);
        case kWordLowSim:
            return ScanIntRange(s_.wordLowSim, 0, 100, 0, upper);
        case kTouchFlag:
            return ScanIntRange(s_.touchFlag, 0, 1, 0, upper);
        case kWordCheckOff:
            return ScanIntRange(s_.wordCheckOff, 0, 1, 1, upper);
        case kRecognitionSettingsFile:
            if (const std::wstring file = ReadableFile(value); !file.empty())
                s_.recognitionFile = file.substr(0, kPathLimit);
            return true;
        case kRecognitionOptions:
            if (const std::wstring file = ReadableFile(value); !file.empty())
                Hooks().addRecognitionString(file.c_str());
            return true;
        case kAccepted70:
        case kAccepted77:
            return true;
        case kCfg71:
            return YesNo(s_.cfg71, 0, value);
        case kCfg72:
            return YesNo(s_.cfg72, 0, value);
        case kGapJump:
            SettingsGlobals().vectorizeValue = zun::os::ParseInt32Prefix(value);
            return true;
        case kHatchLayer:
            SettingsGlobals().ZunHatches = value.substr(0, kNameLimit);
            return true;
        case kLinestyleLayer:
            SettingsGlobals().ZunLinestyles = value.substr(0, kNameLimit);
            return true;
        case kWarpOption:
            return YesNo(s_.cfg78, 0, value);
        case kKeepRasterized:
            return YesNo(SettingsGlobals().rasterizeFlag, 0, value);
        case kAttachViewerImages:
            return YesNo(s_.attachViewerImages, 1, value);
        case kKeepSource:
            return YesNo(s_.keepSource, 0, value);
        case kPdfAuthor:
            s_.pdfAuthor = value.substr(0, kNameLimit);
            return true;
        default:
            if (code >= kFirstColourPen && code <= kLastColourPen)
                return AddPen(code - 23, ParseLength(value, s_));
            return false;  // keys that are no longer in use
    }
}

void ConfigurationReader::FinishPaperSize() {
    if (s_.units == kUnitsInches) {
        if (s_.paperSize > 4) s_.paperSize -= 5;
    } else if (s_.paperSize != kPaperSizeCustom && s_.paperSize <= 4) {
        s_.paperSize += 5;
    }
}

}  // namespace

int32_t SetPerUserOutputFolder(RastSettings& record) {
    std::wstring folder;
    if (!BuildPerUserFolderPath(folder)) {
        ReportLastSystemError();
        acutPrintf(L"%s\n", folder.c_str());
        return 0;
    }
    if (folder.size() >= kPathLimit) return 0;
    record.outputFolder = folder + L"/";
    return 1;
}

namespace {

// The configuration file on the search path, with its bytes (none when it cannot be read);
// nothing, after saying so, when there is none.
std::optional<ConfigurationFile> FindConfigurationFile() {
    wchar_t path[kPathLimit + 1];
    if (FindFileOnSearchPath(kConfigurationFileName, path, kPathLimit + 1) != RTNORM) {
        acedPrompt(zun::os::Format(L"Configuration file %s not found, using default values.\n",
                                   kConfigurationFileName)
                       .c_str());
        return std::nullopt;
    }
    ConfigurationFile file{path, {}};
    if (std::FILE* stream = zun::win32::_wfopen(path, L"r")) {
        zun::os::ReadStreamContents(stream, file.bytes);  // a failed read keeps what came before
        std::fclose(stream);
    }
    return file;
}

// Sets the record from its defaults and the file's lines. The lines are cut as the C library's
// line reader cuts them into a buffer of kLineLimit characters: a longer line comes in pieces,
// and a piece's text ends at a NUL byte. False when the defaults cannot be set.
bool ApplyConfiguration(RastSettings& record, const std::optional<ConfigurationFile>& file) {
    if (!SetConfigurationDefaults(record)) return false;
    ConfigurationReader reader(record);
    std::string_view rest = file ? std::string_view(file->bytes) : std::string_view();
    while (!rest.empty()) {
        const std::size_t lineEnd = rest.find('\n');
        const std::size_t size = std::min<std::size_t>(
            lineEnd == std::string_view::npos ? rest.size() : lineEnd + 1, kLineLimit);
        std::string_view piece = rest.substr(0, size);
        rest.remove_prefix(size);
        piece = piece.substr(0, piece.find('\0'));
        std::wstring wide = zun::os::Utf8ToWide(piece);
        if (!wide.empty() && wide.back() == L'\n') wide.pop_back();
        if (!wide.empty() && wide.back() == L'\r') wide.pop_back();
        reader.ReadLine(std::move(wide));
    }
    reader.FinishPaperSize();
    return true;
}

}  // namespace

int32_t ReadConfiguration(RastSettings& record) {
    return ApplyConfiguration(record, FindConfigurationFile()) ? 1 : 0;
}

int32_t ReadStartUpConfiguration(RastSettings& record) {
    std::optional<ConfigurationFile> file = FindConfigurationFile();
    if (!ApplyConfiguration(record, file)) return 0;
    if (file) Configuration().startUp = std::move(file);
    return 1;
}

int32_t RereadConfiguration(RastSettings& record) {
    const std::optional<ConfigurationFile> startUp =
        std::exchange(Configuration().startUp, std::nullopt);
    std::optional<ConfigurationFile> file = FindConfigurationFile();
    if (startUp && file && file->path == startUp->path && file->bytes == startUp->bytes) return 1;
    return ApplyConfiguration(record, file) ? 1 : 0;
}
