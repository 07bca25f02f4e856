// The bodies of the raster edit commands, the current-image commands and the raster snaps: each
// takes nothing from its stub and answers 1 for success, 0 for failure (the stub uses no
// result). The command rows that call them are bound in image_bindings.cpp.
#pragma once

#include <cstdint>

int32_t CmdTrace();
int32_t CmdPaste();
int32_t CmdCut();
int32_t CmdCrop();
int32_t CmdErase();
int32_t CmdSpeckle();
int32_t CmdCopy();
int32_t CmdMove();
int32_t CmdScale();
int32_t CmdRotate();
int32_t CmdMirror();
int32_t CmdDeskew();
int32_t CmdVector();
int32_t CmdInfo();
int32_t CmdChange();
int32_t CmdCreate();
int32_t CmdSmooth();
int32_t CmdInvert();
int32_t CmdResize();
int32_t CmdTurn();
int32_t CmdArray();
int32_t CmdHelp();
int32_t CmdReflect();
int32_t CmdConvert();
int32_t CmdRub();
int32_t CmdOsnap();
int32_t CmdEdge();
int32_t CmdEdgeConvert();
int32_t CmdArc();
int32_t CmdCircle();
int32_t CmdLine();
int32_t CmdOffset();
int32_t CmdAutoDeskew();
int32_t CmdOsr();
int32_t CmdBurn();
int32_t WarpImage();
int32_t CmdVScan();
int32_t CmdScan();
int32_t CmdAutoSnap();
int32_t CmdAutoClean();
int32_t CmdCleanIop();
int32_t CmdSlice();
int32_t CmdRectangle();
int32_t CmdLine2();
int32_t CmdChangeLine();
int32_t CmdChangeArc();
int32_t CmdChangeCircle();
int32_t CmdChangeCircle2P();
int32_t CmdHybridMode();
int32_t CmdRotRectangle();
int32_t CmdMultiCopy();
int32_t CmdCoords();
int32_t CmdUndo();
int32_t SaveRasterImages();
// The body of the eleven transparent raster snaps; the stubs pass the snap mode bits.
int32_t CmdRasterSnap(int32_t mode);
