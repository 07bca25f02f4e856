// The command stubs: the handler the host calls for each command of the table. A stub tells the
// host the command gives no LISP result, runs the begin bookkeeping (or the transparent-command
// guard) and calls the command's body in its feature.
#include "shell/command_stubs.h"

#include "platform/cad/editor.h"
#include "shell/command_bookkeeping.h"
#include "shell/feature_services.h"
#include "shell/sysvar_helpers.h"

namespace {

template <int32_t (*Body)()>
void ModalStub() {
    acedRetVoid();
    BeginCommand();
    Body();
}

template <int32_t (*Body)()>
void GuardedStub() {
    acedRetVoid();
    if (BeginTransparentCommand()) Body();
}

template <int32_t Mode>
void SnapStub() {
    acedRetVoid();
    if (BeginTransparentCommand()) CmdRasterSnap(Mode);
}

// GSAVE raises the image-save request before its bookkeeping.
void SaveStub() {
    acedRetVoid();
    ImageSaveRequestFlag() = 1;
    BeginCommand();
    SaveRasterImages();
}

}  // namespace

CommandHandler StubForRow(int32_t row) {
    static constexpr CommandHandler kStubs[] = {
        ModalStub<CmdTrace>,               // GTRACE
        ModalStub<CmdPaste>,               // GPASTE
        SaveStub,                          // GSAVE
        ModalStub<CmdCut>,                 // GCUT
        ModalStub<CmdCrop>,                // GCROP
        ModalStub<RasterizeCommand>,       // GRASTER
        ModalStub<CmdErase>,               // GERASE
        ModalStub<CmdSpeckle>,             // GSPECKL
        ModalStub<CmdCopy>,                // GCOPY
        ModalStub<CmdMove>,                // GMOVE
        ModalStub<CmdScale>,               // GSCALE
        ModalStub<CmdRotate>,              // GROTATE
        ModalStub<CmdMirror>,              // GMIRROR
        ModalStub<CmdDeskew>,              // GDESKEW
        ModalStub<CmdVector>,              // GVECTOR
        ModalStub<CmdInfo>,                // GINFO
        ModalStub<CmdChange>,              // GCHANGE
        ModalStub<CmdCreate>,              // GCREATE
        ModalStub<CmdTestPlot>,            // TESTPLOT
        ModalStub<CmdSmooth>,              // GSMOOTH
        ModalStub<CmdInvert>,              // GINVERT
        ModalStub<CmdResize>,              // GRESIZE
        ModalStub<CmdTurn>,                // GTURN
        ModalStub<CmdArray>,               // GARRAY
        ModalStub<CmdHelp>,                // GHELP
        ModalStub<ResetEditSession>,       // GINACTIVE
        ModalStub<CmdReflect>,             // GREFLCT
        ModalStub<CmdConvert>,             // GCONVRT
        ModalStub<CmdRub>,                 // GRUB
        ModalStub<CmdOsnap>,               // GOSNAP
        ModalStub<CmdTextConvert>,         // GTCONVRT
        ModalStub<CmdEdge>,                // GEDGE
        ModalStub<CmdEdgeConvert>,         // GECONVRT
        ModalStub<TextRecognitionSetup>,   // GTCONFIG
        ModalStub<CmdTrain>,               // GTRAIN
        ModalStub<CmdArc>,                 // GARC
        ModalStub<CmdCircle>,              // GCIRCLE
        ModalStub<CmdLine>,                // GLINE
        ModalStub<CmdOffset>,              // GOFFSET
        ModalStub<CmdAutoDeskew>,          // GADESKEW
        ModalStub<CmdOsr>,                 // GOSR
        ModalStub<CmdBurn>,                // GBURN
        ModalStub<IsmSelectImage>,         // GACTIVE
        ModalStub<AttachRasterFile>,       // GATTACH
        SnapStub<0>,                       // RNONE
        SnapStub<1>,                       // REND
        SnapStub<2>,                       // RINT
        SnapStub<4>,                       // RNEA
        SnapStub<8>,                       // REDGE
        SnapStub<16>,                      // RMID
        SnapStub<32>,                      // RPER
        SnapStub<64>,                      // RCEN
        SnapStub<128>,                     // RPERA
        SnapStub<256>,                     // RTAN
        SnapStub<512>,                     // RMIDA
        ModalStub<WarpImage>,              // GWARP
        GuardedStub<CmdVScan>,             // GVSCAN
        GuardedStub<CmdScan>,              // GSCAN
        GuardedStub<CmdContourElevation>,  // GCELEV
        GuardedStub<CmdRemoveArrowheads>,  // GRAHEAD
        GuardedStub<CmdRelimitLines>,      // GRELIMIT
        GuardedStub<CmdJoinLines>,         // GJOIN
        GuardedStub<CmdSnapLineAngles>,    // GVSKEW
        GuardedStub<CmdConcentric>,        // GCONCEN
        GuardedStub<CmdCircleAlike>,       // GCALIKE
        ModalStub<CmdAutoSnap>,            // GAUTOSNAP
        ModalStub<CmdAutoClean>,           // GACLEAN
        ModalStub<CmdCleanIop>,            // GCLEANIOP
        ModalStub<CmdFilter>,              // GFILTER
        ModalStub<CmdSeparate>,            // GSEPARATE
        ModalStub<CmdReduce>,              // GREDUCE
        ModalStub<CmdBitonal>,             // GBITONAL
        ModalStub<CmdSlice>,               // GSLICE
        ModalStub<CmdRectangle>,           // GRECTANGLE
        ModalStub<CmdLine2>,               // GLINE2
        ModalStub<CmdChangeLine>,          // GCLINE
        ModalStub<CmdChangeArc>,           // GCARC
        ModalStub<CmdChangeCircle>,        // GCCIRCLE
        ModalStub<CmdChangeCircle2P>,      // GCCIRCLE2P
        ModalStub<DetachRasterImage>,      // GDETACH
        ModalStub<CmdText>,                // GTEXT
        ModalStub<CmdChangeText>,          // GCTEXT
        ModalStub<CmdHybridMode>,          // GHYBRIDMODE
        ModalStub<CmdHText>,               // GHTEXT
        ModalStub<CmdRotRectangle>,        // GROTRECTANGLE
        ModalStub<CmdMultiCopy>,           // GMCOPY
        ModalStub<CmdCoords>,              // GCOORDS
        ModalStub<CmdPdfAttach>,           // GPDFATTACH
        ModalStub<CmdPdfSave>,             // GPDFSAVE
        ModalStub<CmdImport>,              // GIMPORT
        ModalStub<CmdReference>,           // GREFERENCE
        ModalStub<CmdExport>,              // GEXPORT
        ModalStub<UnembedImage>,           // GUNEMBED
        ModalStub<CmdUndo>,                // GUNDO
    };
    static_assert(sizeof(kStubs) / sizeof(kStubs[0]) == kCommandCount);
    return row >= 0 && row < kCommandCount ? kStubs[row] : nullptr;
}
