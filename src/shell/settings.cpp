// The settings record's defaults and the current-settings pointer.
#include "shell/settings.h"

#include "shell/keyword_tables.h"
#include "shell/prompt_table.h"
#include "support/qova_prompts.h"

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kDefaultLineWidth = 0.01;
constexpr double kDefaultPlotResolution = 200;
constexpr int32_t kDefaultPlotFormat = 12;
// The formats whose extensions the file prompts offer by default.
constexpr int32_t kDefaultListFormats[] = {6, 10, 5, 4, 3, 7};

struct SettingsState {
    RastSettings defaults;
    RastSettings* current = &defaults;
    ModuleSettings globals;
};

SettingsState& State() {
    static SettingsState state;
    return state;
}

}  // namespace

ModuleSettings& SettingsGlobals() {
    return State().globals;
}

RastSettings& CurrentSettings() {
    return *State().current;
}

RastSettings& DefaultSettings() {
    return State().defaults;
}

void SetCurrentSettings(RastSettings* record) {
    State().current = record ? record : &State().defaults;
}

RastSettings& ClearSettings(RastSettings& record) {
    record.extensionList.clear();
    return record;
}

int32_t SetConfigurationDefaults(RastSettings& s) {
    s.insertionX = s.insertionY = 0;
    s.cfg19A = s.cfg19B = 0;
    s.cfg2 = 0;
    s.cfg3Angle = -kHalfPi;
    s.lineWidthA = kDefaultLineWidth;
    s.resolution = 0;
    s.defaultResolution = 0;
    s.unitsPerInchX = s.unitsPerInchY = 1;
    s.lineWidthB = kDefaultLineWidth;
    s.plotResolution = kDefaultPlotResolution;
    for (int32_t i = 0; i < kPenCount; ++i) s.pens[i] = {i + 1, kDefaultLineWidth * (i + 1)};
    for (double& e : s.extents) e = 0;
    s.inUse = s.broken = s.modified = s.cutAnswer = 0;
    s.makeBackup = 0;
    s.cfg43 = 0;
    s.outputFormat = kDefaultOutputFormat;
    s.imageColour = 1;
    s.highlightColour = 3;
    s.cfg10 = 0;
    s.plotFormat = kDefaultPlotFormat;
    s.units = kUnitsInches;
    s.lineWidthBIsDefault = s.lineWidthAIsDefault = 1;
    s.paperSize = 0;
    s.cfg15Angle = 0;
    s.cfg12 = 1;
    s.outputFolder.clear();
    s.cfg17Text = GetPrompt(prompt::kDefaultTitleText);
    s.cfg16Text.clear();
    s.outputExtension = kDefaultOutputExtension;
    s.defaultExtension = L".tif";
    s.imageName.clear();
    s.lastFileName = GetPrompt(prompt::kDefaultClipFile);
    s.backupExtension = L".ZUN";
    s.cfg49Name = L"DEFAULT";
    s.cfg50 = 120;
    s.cfg48 = 3;
    s.cfg51 = 0;
    s.cfg53Angle = kHalfPi;
    s.recogThreshold = 100;
    s.minCharSize = 0.04;
    s.maxCharSize = 0.4;
    s.spaceSize = 1.0;
    for (double& l : s.cfg38Lengths) l = 0;
    s.charAlignment = 0;
    s.maxSpaces = 1;
    s.tiffSaveOption = 2;
    s.cfg54 = 1;
    s.cfg55 = 1;
    s.maxImageArea = kDefaultMaxImageArea;
    s.imageFolder.clear();
    s.recognitionFile.clear();
    s.wordHighSim = 100;
    s.wordLowSim = 0;
    s.wordCheckOff = 1;
    s.resetOnImageChange = 0;
    s.skipImageSave = 0;
    s.cfg63 = 0;
    s.cfg71 = 1;
    s.cfg72 = 0;
    s.attachViewerImages = 1;
    s.pdfAuthor.clear();

    s.extensionList.clear();
    for (const int32_t format : kDefaultListFormats) {
        const wchar_t* extension = GetKeywordText(kFormatExtensionTable, format);
        s.extensionList.push_back(L"." + std::wstring(extension ? extension : L""));
    }
    return 1;
}
