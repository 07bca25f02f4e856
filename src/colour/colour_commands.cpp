// The colour image commands; see colour_commands.h.
#include "colour/colour_commands.h"

#include <algorithm>
#include <memory>

#include "colour/colour_dialogs.h"
#include "colour/colour_image_choice.h"
#include "colour/colour_separation.h"
#include "image/image_activate.h"
#include "image/image_attach.h"
#include "image/neighbour_services.h"
#include "platform/cad/command_call.h"
#include "platform/cad/editor_output.h"
#include "shell/command_input.h"
#include "shell/command_line_output.h"
#include "shell/error_report.h"
#include "shell/host_version.h"
#include "shell/keyword_tables.h"
#include "shell/message_boxes.h"
#include "shell/prompt_table.h"
#include "support/qova_prompts.h"

namespace {

constexpr int32_t kMinimumColours = 4;
constexpr int32_t kMaximumColours = 256;
constexpr int32_t kTwoColours = 2;
// Integer questions refuse zero and negative numbers.
constexpr int32_t kPositiveOnly = kNoZero | kNoNegative;

struct ColourCommandState {
    // The number of colours last chosen in the colour-count dialog, for every drawing.
    int32_t lastReduceColors = kMaximumColours;
};

ColourCommandState& State() {
    static ColourCommandState state;
    return state;
}

const zun::ui::PromptCallbacks& Texts() {
    static const zun::ui::PromptCallbacks texts{GetPrompt, GetDlgPrompt};
    return texts;
}

bool ReducibleDepth(int32_t depth) {
    return depth == 8 || depth == 24 || depth == 32;
}

// A yes or no on the command line; `code` holds the answer taken for Enter.
bool AskYes(int32_t question, int32_t code) {
    if (!GetKeyword(Keywords().YesNoKeywords.data(), GetPrompt(prompt::kYesNoKeywordList),
                    GetPrompt(question), &code)) {
        if (GetInputStatus() != kInputEmpty) return false;
    }
    return code != 0;
}

// Asks for the number of colours on the command line until one between the bounds is given;
// false when the user stops.
bool AskColourCount(int32_t maximum, int32_t& v) {
    for (;;) {
        PromptLine(FormatPrompt(prompt::kColourCountProposal, v).c_str());
        if (!GetIntegerValue(
                kPositiveOnly,
                FormatPrompt(prompt::kColourCountQuestion, kMinimumColours, maximum).c_str(), &v))
            return false;
        if (v >= kMinimumColours && v <= maximum) return true;
        v = maximum;
        PromptLine(FormatPrompt(prompt::kColourCountOutOfRange, kMinimumColours, maximum).c_str());
        if (!AskYes(prompt::kHighResolutionAsk, 0)) return false;
    }
}

// An image that can be reduced: colour rows of bytes or words, and more than four colours unless
// the dialog lets the user choose.
bool AcceptForReduction(CIsmColorImage& image, int32_t boxMode, int32_t& n) {
    if (!ReducibleDepth(image.colorDepth)) {
        acutPrintf(L"\n%ls\n", GetPrompt(prompt::kColourDepthNotReduced));
        return false;
    }
    n = image.CountImageColors();
    if (boxMode || n > kMinimumColours) return true;
    acutPrintf(L"\n%ls\n", FormatPrompt(prompt::kFewColoursToReduce, n).c_str());
    return false;
}

// What the definition held before a conversion, to put back when the conversion is not saved.
// A definition read from its file and not changed since needs no copy: reading the file again
// gives its pixels back.
class ColourImageSnapshot {
public:
    explicit ColourImageSnapshot(AcDbObjectId definitionId) : id_(definitionId) {
        AcDbObjectPointer<AcDbRasterImageDef> definition(id_, AcDb::kForWrite);
        if (!definition) return;
        modified_ = definition->imageModified();
        Atil::Image* image = nullptr;
        if ((modified_ || definition->zunOwnsImage()) &&
            definition->openImage(image) == Acad::eOk && image)
            pixels_ = std::make_unique<Atil::Image>(*image);
        definition->closeImage();
    }

    void Restore() const {
        AcDbObjectPointer<AcDbRasterImageDef> definition(id_, AcDb::kForWrite);
        if (!definition) return;
        Atil::Image* image = nullptr;
        if (pixels_ && definition->openImage(image) == Acad::eOk && image) {
            *image = *pixels_;
            definition->closeImage();
        } else {
            definition->zunReloadImage();
        }
        definition->setImageModified(modified_);
    }

private:
    AcDbObjectId id_;
    bool modified_ = false;
    std::unique_ptr<Atil::Image> pixels_;
};

int32_t ConvertWithRestore(CIsmColorImage& image) {
    acutPrintf(L"%ls", GetPrompt(prompt::kReducingColours));
    const ColourImageSnapshot before(image.imageDefId);
    if (!image.Reduce(kTwoColours)) return 0;
    acutPrintf(L"\n");
    acedCommand(RTSTR, L"_REGENALL", RTNONE);
    const int32_t saved = SaveImageDefAs(image.names.fileName.c_str(), image.imageDefId);
    if (saved) return saved;
    // Not saved: the colour image comes back, so that no later save writes the two-colour
    // pixels over the colour file.
    before.Restore();
    acedCommand(RTSTR, L"_REGENALL", RTNONE);
    return 0;
}

}  // namespace

int32_t ConvertColorImageToBitonal(CIsmColorImage& image) {
    // Only images whose rows hold bytes or 32-bit words have colours to reduce.
    if (!ReducibleDepth(image.colorDepth)) {
        acutPrintf(L"\n%ls\n", GetPrompt(prompt::kColourDepthNotReduced));
        return 0;
    }
    try {
        return ConvertWithRestore(image);
    } catch (...) {
        ReportError(kErrorOutOfMemory);
        return 0;
    }
}

int32_t ReduceImageColorsInteractive(const AcDbObjectId* entity) {
    const int32_t boxMode = DialogSysvarBit0();
    CIsmColorImage image;
    int32_t n = 0;
    if (!ChooseColourImage(entity, boxMode, image, [boxMode, &n](CIsmColorImage& candidate) {
            return AcceptForReduction(candidate, boxMode, n);
        }))
        return 0;
    const int32_t maximum = std::min(n, kMaximumColours);
    // Fewer colours than the fewest a reduction gives (a black and white page held in bytes):
    // there is nothing to choose, and the image stays as it is.
    if (n < kMinimumColours) {
        acutPrintf(L"\n%ls\n", FormatPrompt(prompt::kFewColoursToReduce, n).c_str());
        return 1;
    }
    int32_t v = n;
    if (!boxMode) {
        if (!AskColourCount(maximum, v)) return 0;
    } else {
        int32_t& last = State().lastReduceColors;
        if (last > n) last = n;
        zun::ui::ColorCountRequest request{last, n, maximum, kMinimumColours, 1};
        if (!zun::ui::RunColourCountDialog(0, &request, &Texts())) return 0;
        if (request.reduce == 0) return ConvertColorImageToBitonal(image);
        last = v = request.value;
    }
    acutPrintf(L"%ls", GetPrompt(prompt::kReducingColours));
    return image.Reduce(v);
}

int32_t ColorImageDialogFlow(const AcDbObjectId* entity) {
    int32_t mode = -1;
    if (!zun::ui::RunColourModeDialog(0, &mode, &Texts())) return 0;
    switch (mode) {
        case zun::ui::kColourModeReduce:
            return ReduceImageColorsInteractive(entity);
        case zun::ui::kColourModeSeparate:
            return SeparateColorsInteractive(entity);
        case zun::ui::kColourModeTwoColours: {
            CIsmColorImage image;
            if (!image.Init(entity ? *entity : AcDbObjectId())) return 0;
            return ConvertColorImageToBitonal(image);
        }
        default:
            return 0;
    }
}

int32_t CmdColorImage(AcDbObjectId entity) {
    if (DialogsEnabled()) return ColorImageDialogFlow(&entity);
    if (!AskYes(prompt::kReduceColourImage, 1)) return 0;
    CIsmColorImage image;
    if (!image.Init(entity)) return 0;
    return ConvertColorImageToBitonal(image);
}

namespace {

int32_t PointToColourWay() {
    ShowWarningMessage(GetPrompt(prompt::kUseActiveForColour));
    return 0;
}

}  // namespace

int32_t CmdBitonal() {
    return PointToColourWay();
}
int32_t CmdFilter() {
    return PointToColourWay();
}
int32_t CmdReduce() {
    return PointToColourWay();
}
int32_t CmdSeparate() {
    return PointToColourWay();
}
