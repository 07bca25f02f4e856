// GSAVE and GCREATE: saving the edited images, and making a new blank raster image file that is
// attached and saved under a name the user chooses.
//
// GCREATE first writes the blank picture to a scratch file whose name no other file has (a
// numbered name when the obvious one is taken), attaches it and asks where to save it. The
// scratch file is the only file it ever deletes; a save that is refused or fails takes the new
// image out of the drawing again.
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "files/file_dialogs.h"
#include "image/image_activate.h"
#include "image/image_attach.h"
#include "image/image_commands_common.h"
#include "image/image_state.h"
#include "image/loaded_images.h"
#include "image/raster_commands.h"
#include "image/toolkit_wrappers.h"
#include "image/whole_image_commands.h"
#include "platform/cad/editor.h"
#include "platform/cad/editor_core.h"
#include "platform/codecs/raster_codec.h"
#include "platform/os/text.h"
#include "shell/command_input.h"
#include "shell/command_line_output.h"
#include "shell/database_helpers.h"
#include "shell/host_version.h"
#include "shell/keyword_tables.h"
#include "shell/path_utils.h"
#include "shell/pixel_coordinates.h"
#include "shell/prompt_table.h"
#include "shell/region_inputs.h"
#include "shell/settings.h"
#include "support/qova_prompts.h"
#include "toolkit/kestrix/edit/raster_edit.h"

namespace {

constexpr double kFallbackResolution = 300.0;
constexpr int32_t kHighResolution = 1201;
constexpr int32_t kRefusedResolution = 200;
// The lowest resolution a new image keeps: the drawing reads an inch image of fewer dots per inch
// at the default resolution, so such an image would not lie where it was asked for.
constexpr int32_t kLowestResolution = 5;
constexpr int32_t kTiffFormat = 10;
constexpr int32_t kCalsFormat = 6;

struct FileCommandState {
    int32_t newResolution = 0;
};

FileCommandState& Files() {
    static FileCommandState state;
    return state;
}

// The name without its extension (from its last dot in the last component).
std::wstring WithoutExtension(const std::wstring& name) {
    const size_t dot = name.find_last_of(L'.');
    const size_t slash = name.find_last_of(L"/\\");
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return name;
    return name.substr(0, dot);
}

std::wstring FolderPrefix(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
    return folder;
}

const wchar_t* FormatExtension(int32_t format) {
    const wchar_t* text = GetKeywordText(kFormatExtensionTable, format);
    return text != nullptr ? text : L"tif";
}

// The blank page compresses far beyond what the readers' guard takes from a file of elsewhere;
// made here, it is read back as it was made.
void AcceptBlankPage(const std::wstring& path, int32_t width, int32_t height) {
    std::error_code failed;
    const std::uintmax_t fileBytes =
        std::filesystem::file_size(std::filesystem::path(path), failed);
    if (failed || width <= 0 || height <= 0) return;
    zun::codecs::AcceptOwnPage(
        fileBytes, std::uint64_t{zun::codecs::BytesPerRow(zun::codecs::PixelLayout::kBitonal,
                                                          static_cast<std::uint32_t>(width))} *
                       static_cast<std::uint64_t>(height));
}

std::string CoarseResolutionReason(int32_t resolution) {
    return "a new image needs at least " + std::to_string(kLowestResolution) +
           " dots per inch, not " + std::to_string(resolution);
}

// A resolution the host took but a new image cannot have: the terminal says why and asks again
// (true); a script stops there with the reason (false).
bool RefuseCoarseResolution(int32_t resolution) {
    zun::cad::Editor& editor = zun::cad::TheEditor();
    zun::cad::Reply reply;
    reply.kind = zun::cad::Answer::Kind::kText;
    reply.text = std::to_string(resolution);
    reply.origin = editor.LastOrigin();
    return editor.Refuse(reply, zun::os::Utf8ToWide(CoarseResolutionReason(resolution) + "."));
}

void RemoveFile(const std::wstring& path) {
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(path), ignored);
}

// The resolution of the new image on the command line: 0 when refused.
int32_t AskNewResolution() {
    FileCommandState& state = Files();
    for (;;) {
        int32_t value = static_cast<int32_t>(CurrentSettings().resolution);
        const std::wstring question = FormatPrompt(prompt::kNewResolution, value);
        if (!GetIntegerValue(kNoZero | kNoNegative, question.c_str(), &value)) return 0;
        if (value < kLowestResolution) {
            if (!RefuseCoarseResolution(value)) return 0;
            continue;
        }
        if (value < kHighResolution) {
            state.newResolution = value;
            return 1;
        }
        PromptLine(GetPrompt(prompt::kHighResolutionWarning));
        PromptLine(GetPrompt(prompt::kHighResolutionMemory));
        const int32_t answer = AskYesNo(GetPrompt(prompt::kHighResolutionAsk), 0);
        if (answer < 0) {
            state.newResolution = kRefusedResolution;
            return 0;
        }
        if (answer == 1) {
            state.newResolution = value;
            return 1;
        }
    }
}

}  // namespace

int32_t CheckNewImageSize(const gExtents& window, int32_t* width, int32_t* height,
                          int32_t resolution) {
    double dx = std::fabs(window.xmax - window.xmin);
    double dy = std::fabs(window.ymax - window.ymin);
    if (CurrentSettings().units == kUnitsMillimetres) {
        dx /= kMillimetresPerInch;
        dy /= kMillimetresPerInch;
    }
    *width = static_cast<int32_t>(dx * resolution);
    *height = static_cast<int32_t>(dy * resolution);
    return CheckPictureSize(*width, *height);
}

int32_t SaveRasterImages() {
    int32_t& request = ImageSaveRequestFlag();
    if (request != 0) {
        const int32_t saved = SaveSelectedImageAs();
        request = 0;
        return saved == 1 ? 1 : 0;
    }
    if (!AnyImageEditable()) {
        request = 0;
        return 0;
    }
    RastSettings& settings = CurrentSettings();
    std::wstring extension =
        settings.modified != 0 ? settings.defaultExtension : settings.outputExtension;
    std::wstring path =
        FolderPrefix(settings.outputFolder) +
        WithoutExtension(settings.modified != 0 ? settings.imageName : std::wstring(L"unnamed")) +
        extension;
    std::wstring chosenExtension;
    int32_t result = 0;
    if (SaveImageFileAs(GetPrompt(prompt::kRasterFileTitle), path, settings.outputFolder, extension,
                        settings.makeBackup, chosenExtension, 1))
        result = SaveCurrentImageAs(path.c_str());
    request = 0;
    return result;
}

namespace {
bool AskNewImageWindow(int32_t resolution, int32_t* width, int32_t* height, double origin[2]);
int32_t CreateAndSave(int32_t resolution, int32_t width, int32_t height, const double origin[2]);
}  // namespace

int32_t CmdCreate() {
    ResetEditSession();
    RastSettings& settings = CurrentSettings();
    settings.resolution =
        settings.defaultResolution > 0.0 ? settings.defaultResolution : kFallbackResolution;
    const int32_t flags = GetDialogSysvarFlags();
    SetDialogsEnabledFlag(flags);
    const bool dialogs = HostVersion() > kLastHostWithoutBoxes && (flags & 1) != 0;
    int32_t askedResolution = 0;
    double askedWidth = 0.0, askedHeight = 0.0;
    uint8_t pickWindow = 1;
    if (dialogs) {
        if (!NewImageDialog(&askedResolution, &askedWidth, &askedHeight, &pickWindow)) return 0;
        Files().newResolution = askedResolution;
    } else if (!AskNewResolution()) {
        return 0;
    }
    if (Files().newResolution <= 0)
        Files().newResolution = static_cast<int32_t>(settings.resolution);
    const int32_t resolution = Files().newResolution;
    if (resolution < kLowestResolution) {  // from the dialog
        zun::cad::TheEditor().CommandFailed(CoarseResolutionReason(resolution));
        return 0;
    }
    int32_t width = 0;
    int32_t height = 0;
    double origin[2] = {0.0, 0.0};
    if (dialogs && pickWindow != 1) {
        width = static_cast<int32_t>(askedWidth);
        height = static_cast<int32_t>(askedHeight);
        if (!CheckPictureSize(width, height)) return 0;
    } else if (!AskNewImageWindow(resolution, &width, &height, origin)) {
        return 0;
    }
    return CreateAndSave(resolution, width, height, origin);
}

namespace {

// The window of a new image on the command line: its size in pixels and its lower left corner.
bool AskNewImageWindow(int32_t resolution, int32_t* width, int32_t* height, double origin[2]) {
    gPoint first{0.0, 0.0};
    if (!GetPointWithDefault(FormatPrompt(prompt::kResizeFirstCorner, first.x, first.y).c_str(),
                             &first))
        return false;
    gExtents window;
    if (!GetWindow(nullptr, nullptr, nullptr, GetPrompt(prompt::kOppositeCorner), &first, &window))
        return false;
    if (!CheckNewImageSize(window, width, height, resolution)) return false;
    origin[0] = std::min(window.xmin, window.xmax);
    origin[1] = std::min(window.ymin, window.ymax);
    return true;
}

// Writes the blank picture to a scratch file, attaches it and saves it under the user's name.
int32_t CreateAndSave(int32_t resolution, int32_t width, int32_t height, const double origin[2]) {
    std::wstring scratch = FolderPrefix(CurrentSettings().outputFolder) +
                           zun::os::Format(L"%s%d_%dx%d.%s", GetPrompt(prompt::kNewImagePrefix),
                                           resolution, width, height, FormatExtension(kTiffFormat));
    // Never over a file that is there already: the user's own save may have that name.
    if (!MakeUniqueFileName(scratch, FormatExtension(kTiffFormat))) return 0;
    // The reset closed every toolkit image: the new picture goes on the first raster layer.
    SetCurrentRasterLayer(0);
    if (!CreateEmptyToolkitPicture(scratch.c_str(), kTiffFormat, 0.0, resolution, resolution, width,
                                   height))
        return 0;
    AcceptBlankPage(scratch, width, height);
    if (!AttachAndSelectImage(scratch.c_str(), origin)) {
        RemoveLastAttachedImage();
        RemoveFile(scratch);
        return 0;
    }
    std::wstring extension = CurrentSettings().outputExtension;
    if (!extension.empty() && extension.front() == L'.') extension.erase(0, 1);
    std::wstring name = std::wstring(GetPrompt(prompt::kNewImageName)) + L"." + extension;
    MakeUniqueFileName(name, extension);
    CurrentSettings().imageName = name;
    NewImageFlag() = 1;
    const int32_t saved = SaveRasterImages();
    NewImageFlag() = 0;
    if (!saved) {
        // The new image goes again, entity and definition, and nothing is left current.
        const AcDbObjectId definition = GetIsmState().GetImageDefId();
        CurrentSettings().imageName =
            std::wstring(GetPrompt(prompt::kNewImagePrefix)) + L"." + FormatExtension(kCalsFormat);
        ResetEditSession();
        if (definition.isNull() || !DetachImageDef(definition)) RemoveLastAttachedImage();
        RemoveFile(scratch);
        return 0;
    }
    RemoveFile(scratch);
    return 1;
}

}  // namespace
