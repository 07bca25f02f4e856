// The colour separation; see colour_separation.h.
#include "colour/colour_separation.h"

#include <cstring>
#include <memory>
#include <vector>

#include "colour/assign_layers_dialog.h"
#include "colour/colour_image_choice.h"
#include "colour/separation_dialog.h"
#include "colour/status_meter.h"
#include "files/file_types.h"
#include "image/image_activate.h"
#include "image/image_attach.h"
#include "image/image_entities.h"
#include "image/reduction_filters.h"
#include "image/toolkit_wrappers.h"
#include "platform/cad/database_tables.h"
#include "platform/cad/document_manager.h"
#include "platform/cad/editor_output.h"
#include "platform/cad/editor_progress.h"
#include "platform/cad/editor_sysvars.h"
#include "platform/cad/module_loader.h"
#include "shell/command_line_output.h"
#include "shell/database_helpers.h"
#include "shell/error_report.h"
#include "shell/host_version.h"
#include "shell/message_boxes.h"
#include "shell/prompt_table.h"
#include "shell/settings.h"
#include "shell/text_convert.h"
#include "support/qova_prompts.h"
#include "support/qovadlg_prompts.h"

namespace {

constexpr int32_t kIdOk = 1;
constexpr int32_t kErrorFailed = 24;
constexpr int32_t kUncompressedTiff = 22;
constexpr int32_t kPaletteOrganization = 1;
constexpr int32_t kMaxSeparatedColours = 256;
// The toolkit's name field holds this many bytes with its terminator.
constexpr size_t kToolkitNameBytes = 256;
constexpr size_t kNarrowNameBytes = 1040;
constexpr int32_t kMeterRange = 100;
constexpr int32_t kCurrentLayerPrompt = 169;

// Pushes the module's resources for the dialogs and pops them on every way out.
class ModuleResourceGuard {
public:
    ModuleResourceGuard() { acDocManagerPtr()->pushResourceHandle(nullptr); }
    ~ModuleResourceGuard() { acDocManagerPtr()->popResourceHandle(); }
    ModuleResourceGuard(const ModuleResourceGuard&) = delete;
    ModuleResourceGuard& operator=(const ModuleResourceGuard&) = delete;
};

// The row of bits sent to the toolkit, kept between runs and grown for wider images.
std::vector<uint32_t>& LayerRowBuffer() {
    static std::vector<uint32_t> words;
    return words;
}

// Draws colour k's pixels into the current toolkit layer: one pass over the image, a row sent
// only when it holds the colour. 0 when the image cannot be read or a row is refused.
int32_t DrawOneColourLayer(CIsmColorImage& image, uint32_t wanted, const RowPixelAccessor& reader) {
    std::unique_ptr<Atil::RowProviderInterface> pipe;
    try {
        pipe.reset(image.image->read(image.image->size(), Atil::Offset{0, 0}));
    } catch (const Atil::Exception&) {
        pipe.reset();
    }
    if (!pipe) {
        acutPrintf(L"\n drawColorImageToQuorrelLayers - Failed to create pipe\n");
        return 0;
    }
    if (!pipe->isValid()) {
        acutPrintf(L"\n drawColorImageToQuorrelLayers - Pipe is not valid\n");
        return 0;
    }
    std::vector<uint32_t>& bits = LayerRowBuffer();
    Atil::DataBuffer row(pipe->bytesPerRow());
    for (int32_t r = 0; r < image.height; ++r) {
        pipe->getNextRow(row);
        const uint8_t* bytes = row.dataPtr();
        bool any = false;
        auto* out = reinterpret_cast<uint8_t*>(bits.data());
        for (int32_t x = 0; x < image.width; ++x) {
            if (reader.get(bytes, x) != wanted) continue;
            out[x / 8] = static_cast<uint8_t>(out[x / 8] | (0x80u >> (x % 8)));
            any = true;
        }
        if (!any) continue;
        reditRow put;
        put.row = r;
        put.words = bits.data();
        const int32_t status = RasterEdit(REDIT_PUT_ROW, &put);
        std::fill(bits.begin(), bits.end(), 0u);
        if (status != 0) {
            ReportError(status);
            return 0;
        }
    }
    return 1;
}

// An image that can be separated: small enough for toolkit pictures, with 1 to 256 colours (no
// colour counted means the count failed).
bool AcceptForSeparation(CIsmColorImage& image) {
    if (image.definitionSize[0] >= kPictureSideLimit ||
        image.definitionSize[1] >= kPictureSideLimit) {
        ShowWarningMessage(GetPrompt(prompt::kImageTooLarge));
        return false;
    }
    const int32_t n = image.CountImageColors();
    if (n > kMaxSeparatedColours || n == 0) {
        ShowWarningMessage(
            GetPrompt(n == 0 ? prompt::kColourDepthNotReduced : prompt::kTooManyColoursToSeparate));
        return false;
    }
    return true;
}

void CollectLayerNames(int32_t policy, CColorSepData& data) {
    if (policy == kLayerPolicyExisting) {
        if (CollectUnlockedLayers(data.layerNames)) data.PrepareGroupLayers();
    } else if (policy == kLayerPolicyCurrent) {
        resbuf value{};
        if (acedGetVar(GetPrompt(kCurrentLayerPrompt), &value) == RTNORM &&
            value.restype == RTSTR) {
            data.layerNames.emplace_back(value.resval.rstring ? value.resval.rstring : L"");
            acutDelString(value.resval.rstring);
            data.PrepareGroupLayers();
        }
    }
}

int32_t RunSeparation(const AcDbObjectId* entity) {
    const int32_t boxMode = DialogSysvarBit0();
    ModuleResourceGuard resources;
    CIsmColorImage image;
    if (!ChooseColourImage(entity, boxMode, image, AcceptForSeparation)) return 0;

    CClrSepAssignLayers layers(image.counts.colorCount, image.names.fileName);
    if (layers.DoModal() != kIdOk) return 0;
    const int32_t policy = layers.layerPolicy;
    image.imageCount = layers.imageCount;
    int32_t format = layers.outputFormat;
    PrepareSeparationNames(image, format);

    acutPrintf(L"\n%ls", GetPrompt(prompt::kMakingColourLayers));
    const int32_t made = CreateColorLayers(image);
    acutPrintf(L"\n");
    if (!made) {
        CloseColorLayers(image);
        return 0;
    }
    CColorSepData data;
    if (!data.Init(image.counts.colorCount, image.imageCount, image.counts.pixelCounts)) {
        CloseColorLayers(image);
        ReportError(kErrorAllocation);
        return 0;
    }
    CopyPaletteToSepData(image, data);
    CollectLayerNames(policy, data);
    {
        CClrSepColorDlg colours(&data, &image.names);
        if (colours.DoModal() != kIdOk) {
            CloseColorLayers(image);
            return 0;
        }
    }
    if (policy == kLayerPolicyGroupName) CreateGroupLayers(data);
    const int32_t ok = MakeSeparationFiles(image, data, format, policy);
    CloseColorLayers(image);
    return ok;
}

}  // namespace

int32_t SeparateColorsInteractive(const AcDbObjectId* entity) {
    ResetEditSession();
    try {
        return RunSeparation(entity);
    } catch (...) {
        acrx_abort(L"%ls", L"There is a problem.  Need to restart the application");
    }
}

int32_t PrepareSeparationNames(CIsmColorImage& image, int32_t& format) {
    ColorImageNames& names = image.names;
    const size_t dot = names.fileName.rfind(L'.');
    names.baseName = dot == std::wstring::npos ? names.fileName : names.fileName.substr(0, dot);
    names.extension.clear();
    FileTypeExtensionById(GetSaveFileTypeTable(), format, names.extension);
    if (names.extension.empty()) {
        names.extension = L"tif";
        format = kUncompressedTiff;
    }
    return 1;
}

int32_t CreateColorLayers(CIsmColorImage& image) {
    int32_t s = 0;
    try {
        for (int32_t k = 0; k < image.counts.colorCount && s == 0; ++k) {
            s = SetCurrentRasterLayer(k);
            if (s == 0)
                s = CreateRasterImage(k, image.definitionSize[0], image.definitionSize[1],
                                      image.resolution, image.resolution);
        }
    } catch (...) {
        ReportError(s);
        // A failure is a failure even when no status had been given yet.
        s = kErrorFailed;
    }
    if (s != 0) return 0;
    try {
        return drawColorImageToQuorrelLayers(image) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t drawColorImageToQuorrelLayers(CIsmColorImage& image) {
    if (!image._openReadImage()) return 0;
    // Palette images hold indices: their pixels are compared with the palette index of a colour.
    const RowPixelAccessor reader(image.image->dataModel());
    std::vector<uint32_t>& bits = LayerRowBuffer();
    const size_t words = (static_cast<size_t>(image.width) + 31) / 32 + 1;
    try {
        if (bits.size() < words) bits.resize(words);
    } catch (const std::bad_alloc&) {
        image.CloseImage();
        return 0;
    }
    std::fill(bits.begin(), bits.end(), 0u);
    acutPrintf(L" \n");
    int32_t result = 1;
    {
        StatusMeter meter(GetDlgPrompt(dlgprompt::kSortingColoursMeter), kMeterRange);
        const int32_t n = image.counts.colorCount;
        for (int32_t k = 0; k < n && result; ++k) {
            acedSetStatusBarProgressMeterPos(
                static_cast<int>(static_cast<double>(kMeterRange) / n * k));
            if (image.counts.pixelCounts[k] == 0) continue;
            SetCurrentRasterLayer(k);
            const uint32_t wanted = reader.paletteFlag
                                        ? static_cast<uint32_t>(image.counts.paletteIndex[k])
                                        : image.counts.colors[k];
            result = DrawOneColourLayer(image, wanted, reader);
        }
    }
    image.CloseImage();
    return result;
}

int32_t CloseColorLayers(const CIsmColorImage& image) {
    int32_t status = 0;
    try {
        for (int32_t k = image.counts.colorCount - 1; k >= 0; --k)
            if (SetCurrentRasterLayer(k) == 0) status = RasterEdit(REDIT_CLOSE, nullptr);
    } catch (...) {
        ReportError(status);
        if (status != 0) status = kErrorFailed;
    }
    return status == 0 ? 1 : 0;
}

int32_t CopyPaletteToSepData(const CIsmColorImage& image, CColorSepData& data) {
    if (!data.palette) return 0;
    // The host reports grey and direct colour alike: a grey image is an 8-bit one without palette.
    const bool grey = image.colorDepth == 8 && image.organization != kPaletteOrganization;
    for (int32_t k = 0; k < image.counts.colorCount && k < data.colorCount; ++k) {
        const uint32_t c = image.counts.colors[k];
        SeparationPaletteEntry& e = data.palette->entries[static_cast<size_t>(k)];
        e.red = static_cast<uint8_t>(c);
        e.green = grey ? e.red : static_cast<uint8_t>(c >> 8);
        e.blue = grey ? e.red : static_cast<uint8_t>(c >> 16);
        e.flags = 0;
    }
    return 1;
}

namespace {

// Merges the layers of a group into its first colour's layer; that layer, or -1 after a failed
// merge (reported).
int32_t MergeGroupLayers(const CColorSepData& data, int32_t group) {
    int32_t first = -1;
    for (int32_t j = 0; j < data.colorCount; ++j) {
        if (data.GetColorGroup(j) != group) continue;
        if (first < 0) {
            first = j;
            continue;
        }
        const int32_t status = MergeRasterLayers(first, j);
        if (status != 0) {
            ReportError(status);
            return -1;
        }
    }
    return first;
}

std::wstring SeparationLayerName(const CColorSepData& data, int32_t group, int32_t policy) {
    std::wstring layer;
    if (policy == kLayerPolicyGroupName)
        layer = data.GetGroupName(group);
    else if (policy == kLayerPolicyExisting)
        data.GetGroupLayerName(group, layer);
    if (layer.empty()) layer = CurrentSettings().imageFolder;
    return layer;
}

// Writes one group's file and attaches it; 0 with a message when any of it failed.
int32_t WriteGroupFile(CIsmColorImage& image, const CColorSepData& data, int32_t group,
                       int32_t format, int32_t policy) {
    const int32_t layer = MergeGroupLayers(data, group);
    if (layer < 0) return 0;
    const ColorImageNames& names = image.names;
    const std::wstring path = zun::os::Format(L"%s%s_%s.%s", names.folder, data.GetGroupName(group),
                                              names.baseName, names.extension);
    SetCurrentRasterLayer(layer);
    char narrow[kNarrowNameBytes];
    // The toolkit takes names of at most 255 bytes: a longer one is refused, not cut.
    const bool converted = WideToNarrow(path.c_str(), narrow, sizeof narrow) != nullptr;
    if (!converted || std::strlen(narrow) >= kToolkitNameBytes) {
        if (!converted) ReportLastSystemError();
        PromptLine(FormatPrompt(prompt::kPathNotConverted, path).c_str());
        return 0;
    }
    const int32_t saved = SaveImageAs(narrow, format, 0.0);
    if (saved != 0) {
        // A file that was not written is not attached: it could be an older one.
        ReportError(saved);
        return 0;
    }
    const int32_t attached =
        AttachSeparationFile(image, path, SeparationLayerName(data, group, policy));
    acutPrintf(L"\n");
    return attached;
}

}  // namespace

int32_t MakeSeparationFiles(CIsmColorImage& image, const CColorSepData& data, int32_t format,
                            int32_t policy) {
    for (int32_t g = 0; g < data.groupCount; ++g) {
        if (data.CountGroupColors(g) == 0) continue;
        if (!WriteGroupFile(image, data, g, format, policy)) return 0;
    }
    return 1;
}

int32_t AttachSeparationFile(const CIsmColorImage& image, const std::wstring& path,
                             const std::wstring& layer) {
    AcDbObjectId entity;
    const double origin[2] = {0, 0};
    if (!AttachImageFile(path.c_str(), 1, &entity, origin, layer.c_str(),
                         CurrentSettings().imageColour))
        return 0;
    return CopyImageAttributesToClone(entity, image.imageId) ? 1 : 0;
}

int32_t CollectUnlockedLayers(std::vector<std::wstring>& names) {
    AcDbDatabase* database = GetWorkingDatabase();
    AcDbLayerTable* table = nullptr;
    if (!database || database->getLayerTable(table, AcDb::kForRead) != Acad::eOk || !table)
        return 0;
    AcDbSymbolTableIterator* iterator = nullptr;
    if (table->newIterator(iterator, true, true) == Acad::eOk && iterator) {
        std::unique_ptr<AcDbSymbolTableIterator> owned(iterator);
        for (; !iterator->done(); iterator->step(true, true)) {
            AcDbLayerTableRecord* record = nullptr;
            if (iterator->getRecord(record, AcDb::kForRead) != Acad::eOk || !record) continue;
            if (!record->isLocked()) names.emplace_back(record->getName());
            record->close();
        }
    }
    table->close();
    return 1;
}

int32_t CreateGroupLayers(const CColorSepData& data) {
    for (int32_t g = 0; g < data.groupCount; ++g) {
        const wchar_t* name = data.GetGroupName(g);
        if (data.CountGroupColors(g) > 0 && name && *name)
            CreateLayer(name, CurrentSettings().imageColour);
    }
    return 1;
}
