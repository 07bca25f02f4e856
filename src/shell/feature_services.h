// What the shell calls in the features of the module: the bodies of the commands and the
// services that start-up, the reactors and the configuration reader hand work to.
//
// Each is declared here under the name and signature its feature defines it with (global
// namespace); the features define them, and the module links them all.
#pragma once

#include <cstdint>

// Command bodies: no arguments from the stub; 1 success, 0 failure (the stub uses no result).
// Bodies of the current image and the raster edit commands.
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
int32_t IsmSelectImage();
int32_t AttachRasterFile();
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
int32_t DetachRasterImage();
int32_t CmdHybridMode();
int32_t CmdRotRectangle();
int32_t CmdMultiCopy();
int32_t CmdCoords();
int32_t UnembedImage();
int32_t CmdUndo();
int32_t SaveRasterImages();
// Bodies of colour images.
int32_t CmdFilter();
int32_t CmdSeparate();
int32_t CmdReduce();
int32_t CmdBitonal();
// Bodies of image import, export and PDF.
int32_t CmdPdfAttach();
int32_t CmdPdfSave();
int32_t CmdImport();
int32_t CmdReference();
int32_t CmdExport();
// Bodies of the CAD rasteriser and raster text.
int32_t RasterizeCommand();
int32_t CmdText();
int32_t CmdChangeText();
int32_t CmdHText();
// Bodies of text recognition.
int32_t CmdTextConvert();
int32_t TextRecognitionSetup();
int32_t CmdTrain();
// Bodies of vector clean-up of CAD entities.
int32_t CmdContourElevation();
int32_t CmdRemoveArrowheads();
int32_t CmdRelimitLines();
int32_t CmdJoinLines();
int32_t CmdSnapLineAngles();
int32_t CmdConcentric();
int32_t CmdCircleAlike();
// The body of the eleven transparent raster snaps; the stubs pass the snap mode bits.
int32_t CmdRasterSnap(int32_t mode);
// The image commands' reset: closes the toolkit images and resets the current-image state; also
// the body of GINACTIVE.
int32_t ResetEditSession();

// Services of the current image.
int32_t ResetRasterModule();
int32_t SetRasterVariablesFrame(int32_t mode);
void ResetDrawingTransform();
void ClearPendingReset();
void PurgeUnusedImageDefs();
void IsmFreeRowBuffer();
// The image-save request flag that GSAVE's stub raises before its body runs.
int32_t& ImageSaveRequestFlag();
// Error reports of the raster commands: main prompt n shown to the user, then the system's text
// of the last system error (of `code` for ReportSystemError) when there is one.
void ReportError(int32_t n);
void ReportLastSystemError();
void ReportSystemError(int32_t code);

// Services of image files.
void CheckImageFilesExist();
void ConvertToolkitImageDefs();
void SaveModifiedImages();
void SaveModifiedImagesOnClose(int32_t ask);
void RecordLastEntity();
void OpenNewToolkitImage();
void PromptsLoadedHook();

// Services of text recognition.
void SaveTextRecognition(int32_t save);
int32_t AddRecognitionName(const wchar_t* name);
int32_t AddRecognitionFile(const wchar_t* fileName);
void AddRecognitionString(const wchar_t* text);
void TextRecognitionNoop(const wchar_t* const* tokens);
