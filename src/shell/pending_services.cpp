// Weak definitions of the feature functions that are not built yet (see feature_services.h).
// A feature's own definition of the same function replaces the one here at link time.
#include <cstdio>
#include <string>

#include "platform/cad/editor.h"
#include "platform/cad/editor_core.h"
#include "platform/os/system_error.h"
#include "shell/command_line_output.h"
#include "shell/feature_services.h"
#include "shell/prompt_table.h"
#include "shell/settings.h"

#define ZUN_PENDING __attribute__((weak))

namespace {

// The command whose body is missing says so and ends as failed.
int32_t NotBuilt(const char* body) {
    const std::string message = std::string("this command is not built yet (") + body + ")";
    acutPrintf(L"\n%hs.\n", message.c_str());
    zun::cad::TheEditor().CommandFailed(message);
    return 0;
}

struct PendingState {
    int32_t imageSaveRequest = 0;
    ProgressCallback progress = nullptr;
};

PendingState& Pending() {
    static PendingState state;
    return state;
}

// The numbers of the error reports that mark the image's settings broken.
constexpr int32_t kOutOfMemoryError = 1;
constexpr int32_t kImageBrokenError = 21;

}  // namespace

ZUN_PENDING int32_t CmdTrace() {
    return NotBuilt("CmdTrace");
}
ZUN_PENDING int32_t CmdPaste() {
    return NotBuilt("CmdPaste");
}
ZUN_PENDING int32_t CmdCut() {
    return NotBuilt("CmdCut");
}
ZUN_PENDING int32_t CmdCrop() {
    return NotBuilt("CmdCrop");
}
ZUN_PENDING int32_t CmdErase() {
    return NotBuilt("CmdErase");
}
ZUN_PENDING int32_t CmdSpeckle() {
    return NotBuilt("CmdSpeckle");
}
ZUN_PENDING int32_t CmdCopy() {
    return NotBuilt("CmdCopy");
}
ZUN_PENDING int32_t CmdMove() {
    return NotBuilt("CmdMove");
}
ZUN_PENDING int32_t CmdScale() {
    return NotBuilt("CmdScale");
}
ZUN_PENDING int32_t CmdRotate() {
    return NotBuilt("CmdRotate");
}
ZUN_PENDING int32_t CmdMirror() {
    return NotBuilt("CmdMirror");
}
ZUN_PENDING int32_t CmdDeskew() {
    return NotBuilt("CmdDeskew");
}
ZUN_PENDING int32_t CmdVector() {
    return NotBuilt("CmdVector");
}
ZUN_PENDING int32_t CmdInfo() {
    return NotBuilt("CmdInfo");
}
ZUN_PENDING int32_t CmdChange() {
    return NotBuilt("CmdChange");
}
ZUN_PENDING int32_t CmdCreate() {
    return NotBuilt("CmdCreate");
}
ZUN_PENDING int32_t CmdSmooth() {
    return NotBuilt("CmdSmooth");
}
ZUN_PENDING int32_t CmdInvert() {
    return NotBuilt("CmdInvert");
}
ZUN_PENDING int32_t CmdResize() {
    return NotBuilt("CmdResize");
}
ZUN_PENDING int32_t CmdTurn() {
    return NotBuilt("CmdTurn");
}
ZUN_PENDING int32_t CmdArray() {
    return NotBuilt("CmdArray");
}
ZUN_PENDING int32_t CmdHelp() {
    return NotBuilt("CmdHelp");
}
ZUN_PENDING int32_t CmdReflect() {
    return NotBuilt("CmdReflect");
}
ZUN_PENDING int32_t CmdConvert() {
    return NotBuilt("CmdConvert");
}
ZUN_PENDING int32_t CmdRub() {
    return NotBuilt("CmdRub");
}
ZUN_PENDING int32_t CmdOsnap() {
    return NotBuilt("CmdOsnap");
}
ZUN_PENDING int32_t CmdEdge() {
    return NotBuilt("CmdEdge");
}
ZUN_PENDING int32_t CmdEdgeConvert() {
    return NotBuilt("CmdEdgeConvert");
}
ZUN_PENDING int32_t CmdArc() {
    return NotBuilt("CmdArc");
}
ZUN_PENDING int32_t CmdCircle() {
    return NotBuilt("CmdCircle");
}
ZUN_PENDING int32_t CmdLine() {
    return NotBuilt("CmdLine");
}
ZUN_PENDING int32_t CmdOffset() {
    return NotBuilt("CmdOffset");
}
ZUN_PENDING int32_t CmdAutoDeskew() {
    return NotBuilt("CmdAutoDeskew");
}
ZUN_PENDING int32_t CmdOsr() {
    return NotBuilt("CmdOsr");
}
ZUN_PENDING int32_t IsmSelectImage() {
    return NotBuilt("IsmSelectImage");
}
ZUN_PENDING int32_t AttachRasterFile() {
    return NotBuilt("AttachRasterFile");
}
ZUN_PENDING int32_t WarpImage() {
    return NotBuilt("WarpImage");
}
ZUN_PENDING int32_t CmdVScan() {
    return NotBuilt("CmdVScan");
}
ZUN_PENDING int32_t CmdScan() {
    return NotBuilt("CmdScan");
}
ZUN_PENDING int32_t CmdAutoSnap() {
    return NotBuilt("CmdAutoSnap");
}
ZUN_PENDING int32_t CmdAutoClean() {
    return NotBuilt("CmdAutoClean");
}
ZUN_PENDING int32_t CmdCleanIop() {
    return NotBuilt("CmdCleanIop");
}
ZUN_PENDING int32_t CmdSlice() {
    return NotBuilt("CmdSlice");
}
ZUN_PENDING int32_t CmdRectangle() {
    return NotBuilt("CmdRectangle");
}
ZUN_PENDING int32_t CmdLine2() {
    return NotBuilt("CmdLine2");
}
ZUN_PENDING int32_t CmdChangeLine() {
    return NotBuilt("CmdChangeLine");
}
ZUN_PENDING int32_t CmdChangeArc() {
    return NotBuilt("CmdChangeArc");
}
ZUN_PENDING int32_t CmdChangeCircle() {
    return NotBuilt("CmdChangeCircle");
}
ZUN_PENDING int32_t CmdChangeCircle2P() {
    return NotBuilt("CmdChangeCircle2P");
}
ZUN_PENDING int32_t DetachRasterImage() {
    return NotBuilt("DetachRasterImage");
}
ZUN_PENDING int32_t CmdHybridMode() {
    return NotBuilt("CmdHybridMode");
}
ZUN_PENDING int32_t CmdRotRectangle() {
    return NotBuilt("CmdRotRectangle");
}
ZUN_PENDING int32_t CmdMultiCopy() {
    return NotBuilt("CmdMultiCopy");
}
ZUN_PENDING int32_t CmdCoords() {
    return NotBuilt("CmdCoords");
}
ZUN_PENDING int32_t UnembedImage() {
    return NotBuilt("UnembedImage");
}
ZUN_PENDING int32_t CmdUndo() {
    return NotBuilt("CmdUndo");
}
ZUN_PENDING int32_t SaveRasterImages() {
    return NotBuilt("SaveRasterImages");
}
ZUN_PENDING int32_t CmdRasterSnap(int32_t) {
    return NotBuilt("CmdRasterSnap");
}

// Without the image commands there is no edit state to reset.
ZUN_PENDING int32_t ResetEditSession() {
    return 1;
}
ZUN_PENDING int32_t ResetRasterModule() {
    return 1;
}
ZUN_PENDING int32_t SetRasterVariablesFrame(int32_t) {
    return 1;
}
ZUN_PENDING void ResetDrawingTransform() {}
ZUN_PENDING void ClearPendingReset() {}
ZUN_PENDING void PurgeUnusedImageDefs() {}
ZUN_PENDING void IsmFreeRowBuffer() {}
ZUN_PENDING int32_t& ImageSaveRequestFlag() {
    return Pending().imageSaveRequest;
}

ZUN_PENDING void ReportError(int32_t n) {
    const uint32_t systemError = zun::os::LastSystemError();
    ShowMessage(GetPrompt(n));
    if (n == kOutOfMemoryError || n == kImageBrokenError) CurrentSettings().broken = 1;
    if (systemError != 0) ReportSystemError(static_cast<int32_t>(systemError));
}

ZUN_PENDING void ReportLastSystemError() {
    ReportSystemError(static_cast<int32_t>(zun::os::LastSystemError()));
}

ZUN_PENDING void ReportSystemError(int32_t code) {
    if (code == 0) return;
    const std::wstring text = zun::os::SystemErrorText(static_cast<uint32_t>(code));
    acutPrintf(L"%s\n", text.c_str());
}

// Without image files there is nothing to check, convert or save.
ZUN_PENDING void CheckImageFilesExist() {}
ZUN_PENDING void SaveModifiedImages() {}
ZUN_PENDING void SaveModifiedImagesOnClose(int32_t) {}
ZUN_PENDING void PromptsLoadedHook() {}

ZUN_PENDING void r2vSetProgressCallback(ProgressCallback callback) {
    Pending().progress = callback;
}
ZUN_PENDING ProgressCallback r2vProgressCallback() {
    return Pending().progress;
}
