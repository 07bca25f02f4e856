// The image code's part of the module: the rows of the raster edit commands, the current-image
// commands and the raster snaps in the command table, and what it takes on for the shell: the
// reset of the raster module and of the edit state, the drawing's image variables, the pixel
// frame of the current image and the row buffer freed at unload.
#include "image/image_bindings.h"

#include "image/drawing_bridge.h"
#include "image/image_activate.h"
#include "image/image_attach.h"
#include "image/image_def_lookups.h"
#include "image/image_entities.h"
#include "image/image_geometry.h"
#include "image/image_state.h"
#include "image/loaded_images.h"
#include "image/raster_commands.h"
#include "platform/cad/editor.h"
#include "shell/command_bookkeeping.h"
#include "shell/command_stubs.h"
#include "shell/command_table.h"
#include "shell/feature_hooks.h"
#include "support/qova_prompts.h"

namespace {

// GSAVE raises the image-save request before its bookkeeping.
void SaveStub() {
    acedRetVoid();
    ImageSaveRequestFlag() = 1;
    BeginCommand();
    SaveRasterImages();
}

constexpr CommandBinding kRows[] = {
    {L"GTRACE", prompt::kCommandGtrace, kModalCommand, ModalStub<CmdTrace>},
    {L"GPASTE", prompt::kCommandGpaste, kModalCommand, ModalStub<CmdPaste>},
    {L"GSAVE", prompt::kCommandGsave, kModalCommand, SaveStub},
    {L"GCUT", prompt::kCommandGcut, kModalCommand, ModalStub<CmdCut>},
    {L"GCROP", prompt::kCommandGcrop, kModalCommand, ModalStub<CmdCrop>},
    {L"GERASE", prompt::kCommandGerase, kModalCommand, ModalStub<CmdErase>},
    {L"GSPECKL", prompt::kCommandGspeckl, kModalCommand, ModalStub<CmdSpeckle>},
    {L"GCOPY", prompt::kCommandGcopy, kModalCommand, ModalStub<CmdCopy>},
    {L"GMOVE", prompt::kCommandGmove, kModalCommand, ModalStub<CmdMove>},
    {L"GSCALE", prompt::kCommandGscale, kModalCommand, ModalStub<CmdScale>},
    {L"GROTATE", prompt::kCommandGrotate, kModalCommand, ModalStub<CmdRotate>},
    {L"GMIRROR", prompt::kCommandGmirror, kModalCommand, ModalStub<CmdMirror>},
    {L"GDESKEW", prompt::kCommandGdeskew, kModalCommand, ModalStub<CmdDeskew>},
    {L"GVECTOR", prompt::kCommandGvector, kModalCommand, ModalStub<CmdVector>},
    {L"GINFO", prompt::kCommandGinfo, kModalCommand, ModalStub<CmdInfo>},
    {L"GCHANGE", prompt::kCommandGchange, kModalCommand, ModalStub<CmdChange>},
    {L"GCREATE", prompt::kCommandGcreate, kModalCommand, ModalStub<CmdCreate>},
    {L"GSMOOTH", prompt::kCommandGsmooth, kModalCommand, ModalStub<CmdSmooth>},
    {L"GINVERT", prompt::kCommandGinvert, kModalCommand, ModalStub<CmdInvert>},
    {L"GRESIZE", prompt::kCommandGresize, kModalCommand, ModalStub<CmdResize>},
    {L"GTURN", prompt::kCommandGturn, kModalCommand, ModalStub<CmdTurn>},
    {L"GARRAY", prompt::kCommandGarray, kModalCommand, ModalStub<CmdArray>},
    {L"GHELP", prompt::kCommandGhelp, kModalCommand, ModalStub<CmdHelp>},
    {L"GINACTIVE", prompt::kCommandGinactive, kModalCommand, ModalStub<ResetEditSession>},
    {L"GREFLCT", prompt::kCommandGreflct, kModalCommand, ModalStub<CmdReflect>},
    {L"GCONVRT", prompt::kCommandGconvrt, kModalCommand, ModalStub<CmdConvert>},
    {L"GRUB", prompt::kCommandGrub, kModalCommand, ModalStub<CmdRub>},
    {L"GOSNAP", prompt::kCommandGosnap, kModalCommand, ModalStub<CmdOsnap>},
    {L"GEDGE", prompt::kCommandGedge, kModalCommand, ModalStub<CmdEdge>},
    {L"GECONVRT", prompt::kCommandGeconvrt, kModalCommand, ModalStub<CmdEdgeConvert>},
    {L"GARC", prompt::kCommandGarc, kModalCommand, ModalStub<CmdArc>},
    {L"GCIRCLE", prompt::kCommandGcircle, kModalCommand, ModalStub<CmdCircle>},
    {L"GLINE", prompt::kCommandGline, kModalCommand, ModalStub<CmdLine>},
    {L"GOFFSET", prompt::kCommandGoffset, kModalCommand, ModalStub<CmdOffset>},
    {L"GADESKEW", prompt::kCommandGadeskew, kModalCommand, ModalStub<CmdAutoDeskew>},
    {L"GOSR", prompt::kCommandGosr, kModalCommand, ModalStub<CmdOsr>},
    {L"GBURN", prompt::kCommandGburn, kModalCommand, ModalStub<CmdBurn>},
    {L"GACTIVE", prompt::kCommandGactive, kModalCommand, ModalStub<IsmSelectImage>},
    {L"GATTACH", prompt::kCommandGattach, kModalCommand, ModalStub<AttachRasterFile>},
    {L"RNONE", prompt::kCommandRnone, kTransparentCommand, GuardedModeStub<CmdRasterSnap, 0>},
    {L"REND", prompt::kCommandRend, kTransparentCommand, GuardedModeStub<CmdRasterSnap, 1>},
    {L"RINT", prompt::kCommandRint, kTransparentCommand, GuardedModeStub<CmdRasterSnap, 2>},
    {L"RNEA", prompt::kCommandRnea, kTransparentCommand, GuardedModeStub<CmdRasterSnap, 4>},
    {L"REDGE", prompt::kCommandRedge, kTransparentCommand, GuardedModeStub<CmdRasterSnap, 8>},
    {L"RMID", prompt::kCommandRmid, kTransparentCommand, GuardedModeStub<CmdRasterSnap, 16>},
    {L"RPER", prompt::kCommandRper, kTransparentCommand, GuardedModeStub<CmdRasterSnap, 32>},
    {L"RCEN", prompt::kCommandRcen, kTransparentCommand, GuardedModeStub<CmdRasterSnap, 64>},
    {L"RPERA", prompt::kCommandRpera, kTransparentCommand, GuardedModeStub<CmdRasterSnap, 128>},
    {L"RTAN", prompt::kCommandRtan, kTransparentCommand, GuardedModeStub<CmdRasterSnap, 256>},
    {L"RMIDA", prompt::kCommandRmida, kTransparentCommand, GuardedModeStub<CmdRasterSnap, 512>},
    {L"GWARP", prompt::kCommandGwarp, kModalCommand, ModalStub<WarpImage>},
    {L"GVSCAN", prompt::kCommandGvscan, kModalCommand, GuardedStub<CmdVScan>},
    {L"GSCAN", prompt::kCommandGscan, kModalCommand, GuardedStub<CmdScan>},
    {L"GAUTOSNAP", prompt::kCommandGautosnap, kModalCommand, ModalStub<CmdAutoSnap>},
    {L"GACLEAN", prompt::kCommandGaclean, kModalCommand, ModalStub<CmdAutoClean>},
    {L"GCLEANIOP", prompt::kCommandGcleaniop, kModalCommand, ModalStub<CmdCleanIop>},
    {L"GSLICE", prompt::kCommandGslice, kModalCommand, ModalStub<CmdSlice>},
    {L"GRECTANGLE", prompt::kCommandGrectangle, kModalCommand, ModalStub<CmdRectangle>},
    {L"GLINE2", prompt::kCommandGline2, kModalCommand, ModalStub<CmdLine2>},
    {L"GCLINE", prompt::kCommandGcline, kModalCommand, ModalStub<CmdChangeLine>},
    {L"GCARC", prompt::kCommandGcarc, kModalCommand, ModalStub<CmdChangeArc>},
    {L"GCCIRCLE", prompt::kCommandGccircle, kModalCommand, ModalStub<CmdChangeCircle>},
    {L"GCCIRCLE2P", prompt::kCommandGccircle2P, kModalCommand, ModalStub<CmdChangeCircle2P>},
    {L"GDETACH", prompt::kCommandGdetach, kModalCommand, ModalStub<DetachRasterImage>},
    {L"GHYBRIDMODE", prompt::kCommandGhybridmode, kModalCommand, ModalStub<CmdHybridMode>},
    {L"GROTRECTANGLE", prompt::kCommandGrotrectangle, kModalCommand, ModalStub<CmdRotRectangle>},
    {L"GMCOPY", prompt::kCommandGmcopy, kModalCommand, ModalStub<CmdMultiCopy>},
    {L"GCOORDS", prompt::kCommandGcoords, kModalCommand, ModalStub<CmdCoords>},
    {L"GUNEMBED", prompt::kCommandGunembed, kModalCommand, ModalStub<UnembedImage>},
    {L"GUNDO", prompt::kCommandGundo, kModalCommand, ModalStub<CmdUndo>},
};

}  // namespace

void BindImageFeature() {
    BindCommands(kRows);
    BindPixelFrame();
    FeatureHooks& hooks = Hooks();
    hooks.resetDrawingTransform = ResetDrawingTransform;
    hooks.setRasterVariables = SetRasterImageQuality;
    hooks.resetRasterModule = ResetRasterModule;
    hooks.freeRowBuffer = IsmFreeRowBuffer;
    hooks.resetEditSession = ResetEditSession;
    hooks.clearPendingReset = ClearPendingReset;
    hooks.purgeUnusedImageDefs = PurgeUnusedImageDefs;
}
