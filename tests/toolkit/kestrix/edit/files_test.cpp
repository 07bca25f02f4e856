// Files and the paste buffer: save and load round trips, a failed save keeps the old file, cut to
// the paste buffer and paste back are bit-exact, a cut that cannot be written loses nothing, and
// a failing tile allocation in the middle of an edit loses no pixel.
#include <tiffio.h>

#include <filesystem>
#include <fstream>

#include "edit_test_support.h"
#include "platform/os/private_heap.h"
#include "toolkit/kestrix/edit/edit_handlers.h"
#include "toolkit/rio/rio.h"

namespace {

using namespace edit_test;

constexpr int32_t kTiffG4 = 10;

Bitmap Page(int32_t w, int32_t h) {
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) b.at(x, y) = ((x / 3 + y / 2) % 5 == 0) || y == x % h;
    return b;
}

std::string TempName(const char* name) {
    return ::testing::TempDir() + name;
}

void SetName(char (&field)[kReditNameLength], const std::string& name) {
    std::snprintf(field, sizeof field, "%s", name.c_str());
}

TEST(Files, SaveAndLoadRoundTrip) {
    const Bitmap page = Page(77, 41);
    LoadImage(page, 300);
    const std::string name = TempName("round.tif");
    reditSave save;
    SetName(save.fileName, name);
    save.format = kTiffG4;
    ASSERT_EQ(Edit(REDIT_SAVE, &save), 0);
    LoadImage(Bitmap(5, 5));
    reditLoad load;
    SetName(load.fileName, name);
    ASSERT_EQ(Edit(REDIT_LOAD, &load), 0);
    EXPECT_EQ(Current(), page);
    reditStatus status;
    Edit(REDIT_STATUS, &status);
    EXPECT_EQ(status.rowDpi, 300);
    EXPECT_EQ(status.format, kTiffG4);
    std::filesystem::remove(name);
}

std::string g_handedBack;
int32_t g_progressCalls = 0;

int32_t SaveCallback(int32_t row, void* data) {
    if (row == 0 && data) {
        *static_cast<const char**>(data) = g_handedBack.c_str();
    } else {
        ++g_progressCalls;
    }
    return 1;
}

// The save callback is asked for a name and for progress; the file written is the packet's,
// whether the callback hands back the same name or another.
TEST(Files, SaveWritesThePacketsNameWhateverTheCallbackHandsBack) {
    const Bitmap page = Page(64, 40);
    for (const bool same : {false, true}) {
        SCOPED_TRACE(same ? "the same name" : "another name");
        LoadImage(page);
        const std::string asked = TempName("asked.tif");
        g_handedBack = same ? asked : TempName("handed_back.tif");
        g_progressCalls = 0;
        reditSave save;
        SetName(save.fileName, asked);
        save.format = kTiffG4;
        save.callback = SaveCallback;
        ASSERT_EQ(Edit(REDIT_SAVE, &save), 0);
        EXPECT_EQ(std::string(save.fileName), asked);
        EXPECT_TRUE(std::filesystem::exists(asked));
        if (!same) {
            EXPECT_FALSE(std::filesystem::exists(g_handedBack));
        }
        EXPECT_FALSE(std::filesystem::exists(asked.substr(0, asked.size() - 1) + "$"));
        EXPECT_GT(g_progressCalls, 0);
        reditLoad load;
        SetName(load.fileName, asked);
        ASSERT_EQ(Edit(REDIT_LOAD, &load), 0);
        EXPECT_EQ(Current(), page);
        std::filesystem::remove(asked);
    }
}

TEST(Files, SaveWithAnAngleWritesATurnedCopy) {
    const Bitmap page = Page(40, 24);
    LoadImage(page);
    const std::string name = TempName("turned.tif");
    reditSave save;
    SetName(save.fileName, name);
    save.format = kTiffG4;
    save.angle = 3.141592653589793 / 2;
    ASSERT_EQ(Edit(REDIT_SAVE, &save), 0);
    EXPECT_EQ(Current(), page) << "the live picture is not turned";
    reditLoad load;
    SetName(load.fileName, name);
    ASSERT_EQ(Edit(REDIT_LOAD, &load), 0);
    EXPECT_EQ(Current().width, 24);
    EXPECT_EQ(Current().height, 40);
    std::filesystem::remove(name);
}

TEST(Files, FailedSaveKeepsTheOldFile) {
    LoadImage(Page(20, 20));
    const std::string name = TempName("kept.tif");
    {
        std::ofstream old(name);
        old << "old contents";
    }
    reditSave save;
    SetName(save.fileName, name);
    save.format = 2;  // a format without a writer
    EXPECT_EQ(Edit(REDIT_SAVE, &save), REDIT_WRITE_FAILED);
    std::ifstream in(name);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "old contents");
    reditSave unnamed;
    EXPECT_EQ(Edit(REDIT_SAVE, &unnamed), REDIT_NO_FILE);
    std::filesystem::remove(name);
}

// Writes a TIFF of `pages` blank one-bit pages of 8 x 8 pixels.
void WriteBlankTiff(const std::string& name, int32_t pages) {
    TIFF* tiff = TIFFOpen(name.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    const uint8_t row = 0;
    for (int32_t page = 0; page < pages; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 8);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 8);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        for (uint32_t y = 0; y < 8; ++y) TIFFWriteScanline(tiff, const_cast<uint8_t*>(&row), y);
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
}

TEST(Files, SaveRefusesToReplaceAFileOfSeveralPages) {
    LoadImage(Page(20, 20));
    const std::string name = TempName("pages.tif");
    WriteBlankTiff(name, 2);
    const auto before = std::filesystem::file_size(name);
    reditSave save;
    SetName(save.fileName, name);
    save.format = kTiffG4;
    EXPECT_EQ(Edit(REDIT_SAVE, &save), REDIT_WRITE_FAILED);
    EXPECT_EQ(std::filesystem::file_size(name), before);
    WriteBlankTiff(name, 1);
    EXPECT_EQ(Edit(REDIT_SAVE, &save), REDIT_OK);
    std::filesystem::remove(name);
}

TEST(Files, LoadRefusesMissingFilesAndFreesTheOldPictureOnAFailedRead) {
    LoadImage(Page(20, 20));
    reditLoad load;
    EXPECT_EQ(Edit(REDIT_LOAD, &load), REDIT_NO_FILE);
    SetName(load.fileName, TempName("missing.tif"));
    EXPECT_EQ(Edit(REDIT_LOAD, &load), REDIT_NO_FILE);
    EXPECT_NE(Session().current, nullptr) << "nothing changed";
    const std::string junk = TempName("junk.tif");
    {
        std::ofstream out(junk);
        out << "not a raster file at all";
    }
    SetName(load.fileName, junk);
    EXPECT_EQ(Edit(REDIT_LOAD, &load), REDIT_READ_FAILED);
    EXPECT_EQ(Session().current, nullptr);
    std::filesystem::remove(junk);
}

void PickWindow(double x0, double y0, double x1, double y1, int32_t mode = REDIT_PICK_SELECT);

TEST(Files, DebugImageIsWrittenAsCalsAndAnEmptyNameWritesNothing) {
    const Bitmap page = Page(70, 45);
    LoadImage(page);
    EXPECT_EQ(zun::kestrix::WriteDebugImage(Session().current, ""), 0);
    EXPECT_EQ(zun::kestrix::WriteDebugImage(nullptr, TempName("none.cg4").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(TempName("none.cg4")));
    const std::string name = TempName("dump.cg4");
    ASSERT_EQ(zun::kestrix::WriteDebugImage(Session().current, name.c_str()), 1);
    LoadImage(Bitmap(5, 5));
    reditLoad load;
    SetName(load.fileName, name);
    ASSERT_EQ(Edit(REDIT_LOAD, &load), 0);
    EXPECT_EQ(Current(), page);
    reditStatus status;
    Edit(REDIT_STATUS, &status);
    EXPECT_EQ(status.format, zun::rio::format::kCalsG4);
    std::filesystem::remove(name);
}

TEST(Files, ScaledSelectionIsSavedAtTheRequestedSize) {
    const Bitmap page = Page(300, 200);
    LoadImage(page);
    PickWindow(100, 100, 199, 149, REDIT_PICK_SELECT);
    reditScaleSelection scale;
    scale.window = {100, 100, 200, 150};
    scale.rows = 200;
    scale.columns = 200;
    scale.fit = 1;
    scale.rowDpi = scale.columnDpi = 400;
    ASSERT_EQ(Edit(REDIT_SCALE_SELECTION, &scale), 0);
    const std::string name = TempName("scaled.tif");
    reditSaveSelection save;
    SetName(save.fileName, name);
    save.format = kTiffG4;
    ASSERT_EQ(Edit(REDIT_SAVE_SELECTION, &save), 0);
    EXPECT_FALSE(Session().pastePending);
    EXPECT_EQ(Current(), page) << "the selection went back into the drawing";
    reditLoad load;
    SetName(load.fileName, name);
    ASSERT_EQ(Edit(REDIT_LOAD, &load), 0);
    const Bitmap saved = Current();
    EXPECT_EQ(saved.width, 200);
    EXPECT_EQ(saved.height, 200);
    EXPECT_EQ(saved.at(2 * 10, 2 * 20), page.at(110, 120));
    std::filesystem::remove(name);
}

void PickWindow(double x0, double y0, double x1, double y1, int32_t mode) {
    Edit(mode);
    Edit(REDIT_ADD);
    reditWindow w = Window(x0, y0, x1, y1);
    ASSERT_EQ(Edit(REDIT_WINDOW, &w), 0);
}

TEST(CutPaste, BufferRoundTripIsBitExact) {
    const Bitmap page = Page(90, 60);
    LoadImage(page);
    PickWindow(10, 5, 40, 29, REDIT_PICK_CUT);
    reditCut cut;
    SetName(cut.fileName, kPasteBufferName);
    cut.window = {10.4, 5, 39.6, 29};
    ASSERT_EQ(Edit(REDIT_CUT, &cut), 0);
    EXPECT_EQ(cut.window.xmax, 40);
    ASSERT_NE(Session().pasteBuffer, nullptr);
    const Bitmap buffer = Read(Session().pasteBuffer);
    ASSERT_EQ(buffer.width, 31);
    ASSERT_EQ(buffer.height, 25);
    Bitmap cutOut = page;
    for (int32_t y = 0; y < 25; ++y)
        for (int32_t x = 0; x < 31; ++x) {
            EXPECT_EQ(buffer.at(x, y), page.at(10 + x, 5 + y));
            cutOut.at(10 + x, 5 + y) = 0;
        }
    EXPECT_EQ(Current(), cutOut) << "a pick-cut cut removes the pixels";

    reditPaste paste;
    SetName(paste.fileName, kPasteBufferName);
    paste.insert = {50, 45};  // lower-left corner: rows 20 to 44
    ASSERT_EQ(Edit(REDIT_PASTE, &paste), 0);
    Bitmap expected = cutOut;
    for (int32_t y = 0; y < 25; ++y)
        for (int32_t x = 0; x < 31; ++x) expected.at(50 + x, 20 + y) |= buffer.at(x, y);
    EXPECT_EQ(Current(), expected);
    Edit(REDIT_UNDO);
    EXPECT_EQ(Current(), cutOut);
}

TEST(CutPaste, CutInSelectModeKeepsThePixels) {
    const Bitmap page = Page(50, 40);
    LoadImage(page);
    PickWindow(0, 0, 20, 20);
    reditCut cut;
    SetName(cut.fileName, kPasteBufferName);
    cut.window = {0, 0, 20, 20};
    ASSERT_EQ(Edit(REDIT_CUT, &cut), 0);
    EXPECT_EQ(Current(), page);
    Edit(REDIT_PICK_SELECT);
    EXPECT_EQ(Edit(REDIT_CUT, &cut), 0) << "nothing picked: nothing written";
}

TEST(CutPaste, UnwritableCutLosesNoPixel) {
    const Bitmap page = Page(50, 40);
    LoadImage(page);
    PickWindow(5, 5, 30, 30, REDIT_PICK_CUT);
    reditCut cut;
    SetName(cut.fileName, "/nonexistent-folder/cut.tif");
    cut.window = {5, 5, 30, 30};
    cut.format = kTiffG4;
    EXPECT_EQ(Edit(REDIT_CUT, &cut), REDIT_NO_FILE);
    EXPECT_TRUE(Session().pickOpen) << "the pick is reopened";
    ASSERT_EQ(Edit(REDIT_CANCEL), 0);
    EXPECT_EQ(Current(), page);
    PickWindow(0, 0, 10, 10);
    Edit(REDIT_CANCEL);
    EXPECT_EQ(Current(), page);
}

TEST(CutPaste, PasteWithoutBufferOrFile) {
    LoadImage(Page(20, 20));
    reditPaste paste;
    SetName(paste.fileName, kPasteBufferName);
    EXPECT_EQ(Edit(REDIT_PASTE, &paste), REDIT_NOTHING_FOUND);
    SetName(paste.fileName, "");
    EXPECT_EQ(Edit(REDIT_PASTE, &paste), REDIT_NO_FILE);
}

TEST(CutPaste, PasteIntoLayerWithoutUnitsIsUnscaled) {
    const Bitmap page = Page(60, 40);
    LoadImage(page);
    PickWindow(0, 0, 19, 9, REDIT_PICK_CUT);
    reditCut cut;
    SetName(cut.fileName, kPasteBufferName);
    cut.window = {0, 0, 19, 9};
    ASSERT_EQ(Edit(REDIT_CUT, &cut), 0);
    reditPaste paste;
    SetName(paste.fileName, kPasteBufferName);
    paste.insert = {30, 30};
    paste.rowDpi = paste.columnDpi = 200;  // the buffer's own resolution, units 0 on both sides
    ASSERT_EQ(Edit(REDIT_PASTE, &paste), 0);
    const Bitmap out = Current();
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x) EXPECT_EQ(out.at(30 + x, 20 + y), page.at(x, y));
}

// Runs one of the edits on a fresh picked window; with `failAt` its n-th private-heap allocation
// fails. Returns the status; `made` tells whether the edit made n allocations at all.
int32_t RunEdit(const Bitmap& page, int32_t edit, uint64_t failAt, bool& made) {
    LoadImage(page);
    PickWindow(20, 10, 580, 290);
    zun::os::FailNthHeapAllocation(failAt);
    const uint64_t before = zun::os::HeapAllocationCount();
    int32_t status = 0;
    if (edit == 0) {
        status = Edit(REDIT_ERASE);
    } else if (edit == 1) {
        reditMove move;
        move.to = {7, 3};
        status = Edit(REDIT_MOVE, &move);
    } else if (edit == 2) {
        reditCopy copy;
        copy.to = {-9, 12};
        status = Edit(REDIT_COPY, &copy);
    } else if (edit == 3) {
        reditRotate rotate;
        rotate.angle = 0.3;
        rotate.point = {60, 40};
        status = Edit(REDIT_ROTATE, &rotate);
    } else if (edit == 4) {
        reditWindow w = Window(5, 3, 300, 200);
        status = Edit(REDIT_CROSSING, &w);
    } else if (edit == 5) {
        reditCut cut;
        SetName(cut.fileName, kPasteBufferName);
        cut.window = {20, 10, 580, 290};
        status = Edit(REDIT_CUT, &cut);
    } else {
        reditRectArray array;
        array.columns = 2;
        array.rows = 2;
        array.xStep = 37;
        array.yStep = 19;
        status = Edit(REDIT_RECT_ARRAY, &array);
    }
    made = failAt != 0 && zun::os::HeapAllocationCount() - before >= failAt;
    zun::os::FailNthHeapAllocation(0);
    return status;
}

Bitmap BothSlots() {
    Bitmap both = Read(Session().current);
    const Bitmap sel = Read(Session().selection);
    for (size_t i = 0; i < both.pixels.size() && i < sel.pixels.size(); ++i)
        both.pixels[i] |= sel.pixels[i];
    return both;
}

// Each edit, run with its n-th allocation failing, for every n the edit makes: it either does
// exactly what it does without the failure, or it fails and, after the host's cancel, every
// black pixel is still in the image or the selection.
TEST(Memory, FailingTheNthAllocationLosesNoPixel) {
    const Bitmap page = Page(600, 300);
    for (int32_t edit = 0; edit < 7; ++edit) {
        bool made = false;
        ASSERT_EQ(RunEdit(page, edit, 0, made), 0);
        const Bitmap reference = Current();
        const Bitmap referenceSelection = Read(Session().selection);
        for (uint64_t n = 1;; ++n) {
            const int32_t status = RunEdit(page, edit, n, made);
            if (status == REDIT_IMAGE_LOST || status == REDIT_DONE_IN_PART) {
                if (!made) break;
                continue;
            }
            if (status == 0) {
                EXPECT_EQ(Current(), reference) << "edit " << edit << " n " << n;
                if (edit == 4) {
                    EXPECT_EQ(Read(Session().selection), referenceSelection);
                }
            } else {
                Edit(REDIT_CANCEL);
                const Bitmap both = BothSlots();
                for (size_t i = 0; i < page.pixels.size(); ++i)
                    ASSERT_TRUE(!page.pixels[i] || both.pixels[i])
                        << "edit " << edit << " n " << n << " status " << status;
            }
            if (!made) {
                EXPECT_GT(n, 1u) << "edit " << edit << " allocates";
                break;
            }
        }
    }
}

}  // namespace
