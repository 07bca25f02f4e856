// The module's settings record: output formats and folders, units and scale, colours, line widths
// and pens, text recognition parameters, command switches, and the state of the image being
// edited. One default record lives as long as the module; the image code keeps a copy for every
// loaded image and points the current-settings pointer at it. Every reader goes through
// `CurrentSettings()`.
//
// Units: drawing units are the CAD drawing's; "inch length" fields are in inches whatever `units`
// says; angles are radians; colours are CAD colour numbers 0 to 255; flags are 0 or 1. Text
// fields keep the length limits of the configuration file (see the constants below). A field
// named cfgN holds key N of "zunrast.cfg"; its comment names the key and says what it does, and
// "kept, no effect" marks a key that is read and stored but changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kPenCount = 16;
inline constexpr double kMillimetresPerInch = 25.4;
// The resolution (dots per inch) of an image whose file states none: the drawing places it at
// this size, and every file and page written of it says so.
inline constexpr double kUnstatedResolution = 300.0;
inline constexpr int32_t kUnitsInches = 1;
inline constexpr int32_t kUnitsMillimetres = 2;
inline constexpr int32_t kPaperSizeCustom = -1;
// The format of saved and exported images when the configuration names none: TIFF.
inline constexpr int32_t kDefaultOutputFormat = 10;
inline constexpr wchar_t kDefaultOutputExtension[] = L".tif";
// The largest picture area in pixels when the configuration gives none or an invalid one.
inline constexpr double kDefaultMaxImageArea = 973440000;

// Limits of the text fields, in characters without the terminator.
inline constexpr std::size_t kPathLimit = 1023;
inline constexpr std::size_t kShortTextLimit = 155;
inline constexpr std::size_t kExtensionLimit = 9;
inline constexpr std::size_t kNameLimit = 255;

struct PenEntry {
    int32_t colour = 0;
    double width = 0;  // inch length
};

struct RastSettings {
    double insertionX = 0, insertionY = 0;        // insertion point of the image, drawing units
    double paperWidth = 0, paperHeight = 0;       // custom paper size (inch lengths); not reset
    double cfg19A = 0, cfg19B = 0;                // PLOTOFFSET's two numbers; kept, no effect
    int32_t cfg2 = 0;                             // ORIGINMODE: 1, 2 or 0; kept, no effect
    double cfg3Angle = 0;                         // SAVEANGLE: turn of a saved image, 0 to -270
    double lineWidthA = 0;                        // pen width, drawing units
    double resolution = 0;                        // dots per inch of the current image
    double defaultResolution = 0;                 // configured dots per inch; 0: from the image
    double unitsPerInchX = 0, unitsPerInchY = 0;  // raster drawing scale and base scale
    double lineWidthB = 0;                        // rub width, drawing units
    double plotResolution = 0;                    // dots per inch of plot raster output
    PenEntry pens[kPenCount];                     // the pen table
    double extents[4] = {};                       // image lower-left x, y, upper-right x, y
    double widthPixels = 0, heightPixels = 0;     // image size; not reset
    int32_t inUse = 0;                            // a toolkit picture exists for this record
    int32_t broken = 0;                           // errors 1 or 21 were reported for the image
    int32_t modified = 0;                         // named-save flag: saved under the user's name
    int32_t cutAnswer = 0;                        // GCUT's last answer
    int32_t makeBackup = 0;                       // save mode: back up before saving under a name
    int32_t cfg43 = 0;                            // FASTREDRAW: YES 1; kept, no effect
    std::vector<std::wstring> extensionList;      // ".ext" offered by the file prompts
    int32_t outputFormat = 0;                     // raster format number of saved images
    int32_t imageColour = 0;                      // colour of the image's black pixels
    int32_t highlightColour = 0;                  // colour of selected pixels
    int32_t cfg10 = 0;                            // PLOTMODE's code; kept, no effect
    int32_t plotFormat = 0;                       // raster format number of plot output
    int32_t units = 0;                            // 1 inches, 2 millimetres
    int32_t lineWidthBIsDefault = 0;              // rub width is the pen-table default
    int32_t lineWidthAIsDefault = 0;              // pen width is the pen-table default
    int32_t paperSize = 0;                        // 0-4 A-E, 5-9 A4-A0, -1 custom
    int32_t cfg15Angle = 0;                       // PLOTROTATION: 0-3 for 0 to 270; no effect
    int32_t cfg12 = 0;                            // PLOTSCALE's code; kept, no effect
    int32_t selectionOption = 0;                  // last selection keyword code; not reset
    int32_t lineWidthPixels = 0;                  // rasteriser line width in pixels; not reset
    std::wstring outputFolder;                    // folder of written files; ends in a separator
    std::wstring cfg17Text;                       // TITLETEXT; kept, no effect
    std::wstring cfg16Text;                       // PLOTTITLE; kept, no effect
    std::wstring outputExtension;                 // "." and the extension of outputFormat
    std::wstring defaultExtension;                // "." and the first of extensionList
    std::wstring imageName;                       // file name of the image
    std::wstring lastFileName;                    // file last chosen in GCUT and GPASTE
    std::wstring layerName;                       // "L" and a number in a copy; not reset
    std::wstring backupExtension;                 // extension of backups
    std::wstring cfg49Name;                       // PROFILE: DEFAULT, DRAFT or FINE; no effect
    int32_t cfg50 = 0;                            // UPDATEINTERVAL, at least 60; no effect
    int32_t cfg48 = 0;                            // IMAGEOPTION, 0-7; kept, no effect
    int32_t cfg51 = 0;                            // THINPOLYLINES: 1 burns with the thinnest pen
    double cfg53Angle = 0;                        // INSERTANGLE, 0 to 270; kept, no effect
    int32_t imageReady = 0;                       // the picture of the image exists; not reset
    int32_t imageBlocked = 0;                     // the image counts as not ready; not reset
    int32_t recogThreshold = 0;                   // text recognition threshold, 0-100
    double minCharSize = 0;                       // smallest character, inch length
    double maxCharSize = 0;                       // largest character, inch length
    double spaceSize = 0;                         // space size, above 0, at most 10
    double cfg38Lengths[8] = {};                  // TEXTHEIGHTS: text heights, inch lengths
    double charAlignment = 0;                     // character alignment, 0-2
    int32_t maxSpaces = 0;                        // largest number of spaces, 0-100
    int32_t tiffSaveOption = 0;                   // 1-5
    int32_t cfg54 = 0;                            // SCALEBYIMAGE: x scale from y and pixel size
    int32_t cfg55 = 0;                            // KEEPASPECT, 0 or 1; kept, no effect
    double maxImageArea = 0;                      // largest picture area in pixels; 0 no limit
    std::wstring imageFolder;                     // the image layer's name (key 58)
    int32_t touchFlag = 0;                        // touching characters; not reset
    std::wstring recognitionFile;                 // a readable file for the text recognition
    int32_t wordHighSim = 0;                      // upper word similarity, 0-100
    int32_t wordLowSim = 0;                       // lower word similarity, 0-100
    int32_t wordCheckOff = 0;                     // words are checked only when 0
    int32_t resetOnImageChange = 0;               // a changed watched image resets the edit state
    int32_t skipImageSave = 0;                    // saving or closing saves no images
    int32_t cfg63 = 0;                            // ACTIVATEATTACHED: make attached images current
    int32_t cfg71 = 0;                            // CONFIRMDELETE: YES 1; kept, no effect
    int32_t cfg72 = 0;                            // VERBOSE: YES 1; kept, no effect
    int32_t cfg78 = 0;                            // WARPMODE: GWARP fills its gap; not reset
    int32_t attachViewerImages = 0;               // attach the file viewer's images at reset
    int32_t keepSource = 0;                       // hybrid flag; not reset
    std::wstring pdfAuthor;                       // author of exported PDF files
};

// Settings kept outside the record (not copied per image).
struct ModuleSettings {
    int32_t rasterizeFlag = 1;                      // the rasteriser keeps the CAD entities
    int32_t vectorizeValue = 18;                    // gap jump of the vectorising, pixels
    std::wstring ZunHatches = L"ZunHatches";        // layer of vectorised hatch lines
    std::wstring ZunLinestyles = L"ZunLinestyles";  // layer of vectorised linestyles
};

ModuleSettings& SettingsGlobals();

// The record every setting is read from.
RastSettings& CurrentSettings();
RastSettings& DefaultSettings();
// Points the current-settings pointer at a record (the image code), or back at the default one
// (null).
void SetCurrentSettings(RastSettings* record);

// Writes every built-in default (the fields marked "not reset" keep their values) and builds the
// extension list. 1 (the record is a value type: building the list cannot fail short of an
// exception).
int32_t SetConfigurationDefaults(RastSettings& record);
// Forgets the extension list.
RastSettings& ClearSettings(RastSettings& record);
