// What the features hand the shell: the work that start-up, the drawings' loads and unloads, the
// reactors and the configuration reader pass on to the image, file and recognition code, and the
// pixel frame of the current image that the shell's coordinate conversions use.
//
// The shell is the floor of the host side and knows no feature. Each feature puts its own
// functions into these slots when the module binds it (see command_table.h for the commands); a
// slot that no feature filled does nothing and answers 0, and the pixel frame is then the
// identity, one pixel to the drawing unit, unrotated.
#pragma once

#include <cstdint>

struct FeatureHooks {
    // Start-up, after the prompt tables and the configuration were read.
    void (*promptsLoaded)() = [] {};
    void (*resetDrawingTransform)() = [] {};

    // Each drawing load: the raster image variables of the drawing (mode 1 at load), the reset of
    // the raster module, then the checks of the drawing's image files and definitions.
    int32_t (*setRasterVariables)(int32_t mode) = [](int32_t) { return 0; };
    int32_t (*resetRasterModule)() = [] { return 0; };
    void (*checkImageFiles)() = [] {};
    void (*convertToolkitImageDefs)() = [] {};

    // The last drawing's unload (save = 1: ask to save what recognition training changed), and
    // the module's unload.
    void (*saveTextRecognition)(int32_t save) = [](int32_t) {};
    void (*freeRowBuffer)() = [] {};

    // The reactors: the edit state's reset and its pending request, the clean-up of unused image
    // definitions, the last entity before a host command and the image the command left behind.
    int32_t (*resetEditSession)() = [] { return 0; };
    void (*clearPendingReset)() = [] {};
    void (*purgeUnusedImageDefs)() = [] {};
    void (*recordLastEntity)() = [] {};
    void (*openNewToolkitImage)() = [] {};
    // Saves of the drawing's modified images: after a save, and at a close (ask = 1: per image).
    void (*saveModifiedImages)() = [] {};
    void (*saveModifiedImagesOnClose)(int32_t ask) = [](int32_t) {};

    // The configuration reader's recognition keys.
    int32_t (*addRecognitionName)(const wchar_t* name) = [](const wchar_t*) { return 0; };
    int32_t (*addRecognitionFile)(const wchar_t* fileName) = [](const wchar_t*) { return 0; };
    void (*addRecognitionString)(const wchar_t* path) = [](const wchar_t*) {};
    void (*recognitionTokens)(const wchar_t* const* tokens) = [](const wchar_t* const*) {};

    // The pixel frame of the current image: a point of two doubles (x, y) converted in place
    // between module pixels and world coordinates, the pixels per drawing unit and the image's
    // rotation in radians.
    double* (*pixelToModel)(double* point) = [](double* point) { return point; };
    double* (*modelToPixel)(double* point) = [](double* point) { return point; };
    double (*pixelsPerDrawingUnit)() = [] { return 1.0; };
    double (*imageAngle)() = [] { return 0.0; };
};

// The one record of the module.
FeatureHooks& Hooks();
