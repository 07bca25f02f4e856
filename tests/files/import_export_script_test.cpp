// GEXPORT, GIMPORT and the conversion of toolkit-format images to TIFF copies, run as scripts
// through the real host and module.
#include <gtest/gtest.h>

#include "files_script_support.h"

namespace {

using filestest::Bytes;
using filestest::Example;
using filestest::Mentions;
using filestest::ReadBitonal;
using filestest::Scan;
using imagetest::WorkFolder;
using zun::codecs::FileFormat;
using zun::codecs::TiffCompression;

TEST(Export, EveryTypeWithAWriterHoldsTheImage) {
    struct Case {
        int filter;
        const char* name;
        FileFormat format;
        TiffCompression compression;
    };
    // The type chosen decides the format: the fourth type named out.cg4 is a G4 TIFF.
    const Case cases[] = {
        {1, "out.cg4", FileFormat::kCals, TiffCompression::kNone},
        {2, "plain.tif", FileFormat::kTiff, TiffCompression::kNone},
        {3, "tiled.tif", FileFormat::kTiff, TiffCompression::kG4},
        {4, "out.cg4", FileFormat::kTiff, TiffCompression::kG4},
        {5, "strips.tif", FileFormat::kTiff, TiffCompression::kG4},
        {10, "paint.pcx", FileFormat::kPcx, TiffCompression::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        WorkFolder folder("export");
        const imagetest::Page page = Scan();
        imagetest::WriteTiff(page, folder / "scan.tif");
        const std::string before = Bytes(folder / "scan.tif");
        const auto run =
            folder.RunFile(Example("export.scr"), {"scan.tif", c.name, std::to_string(c.filter)});
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        const filestest::ReadBack back = ReadBitonal(folder / c.name);
        EXPECT_EQ(back.format, c.format);
        if (c.format == FileFormat::kTiff) {
            EXPECT_EQ(back.info.compression, c.compression);
        }
        EXPECT_EQ(back.info.tiled, c.filter == 3);
        // One strip for the G4 TIFF, strips of 64 rows for the stripped one.
        if (c.filter == 4 || c.filter == 5) {
            EXPECT_EQ(back.info.strips, c.filter == 4 ? 1u : (page.height + 63) / 64u);
        }
        ASSERT_EQ(back.page.width, page.width);
        ASSERT_EQ(back.page.height, page.height);
        EXPECT_EQ(back.page.CountDifferences(page), 0);
        EXPECT_EQ(Bytes(folder / "scan.tif"), before);
    }
}

TEST(Export, TypesWithoutAKnownLayoutAreRefusedAndWriteNothing) {
    for (const int filter : {6, 7, 8, 9}) {
        SCOPED_TRACE(filter);
        WorkFolder folder("refused");
        imagetest::WriteTiff(Scan(), folder / "scan.tif");
        const auto run =
            folder.RunFile(Example("export.scr"), {"scan.tif", "out.x", std::to_string(filter)});
        EXPECT_TRUE(Mentions(run, "cannot be written")) << run.output;
        EXPECT_FALSE(std::filesystem::exists(folder / "out.x"));
    }
}

TEST(Import, ACalsFileIsAttachedThroughItsTiffCopy) {
    WorkFolder folder("import");
    const imagetest::Page page = Scan(333, 250, 300);
    filestest::WriteCals(page, folder / "scan.cg4");
    const std::string before = Bytes(folder / "scan.cg4");
    const auto run =
        folder.Run({"GIMPORT", "file = scan.cg4", "accept", "ok", "DXFOUT", "plan.dxf"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const filestest::ReadBack copy = ReadBitonal(folder / "scan.cg4.TIF");
    EXPECT_EQ(copy.format, FileFormat::kTiff);
    EXPECT_EQ(copy.page.CountDifferences(page), 0);
    EXPECT_DOUBLE_EQ(copy.page.dpi, 300);
    EXPECT_NE(Bytes(folder / "plan.dxf").find("scan.cg4.TIF"), std::string::npos);
    EXPECT_EQ(Bytes(folder / "scan.cg4"), before);

    // With the copy there already, the import asks for another name and keeps the old copy.
    const std::string copyBefore = Bytes(folder / "scan.cg4.TIF");
    const auto again = folder.Run(
        {"GIMPORT", "file = scan.cg4", "accept", "ok", "file = other.tif", "accept", "ok"});
    ASSERT_EQ(again.exitStatus, 0) << again.output;
    EXPECT_EQ(Bytes(folder / "scan.cg4.TIF"), copyBefore);
    EXPECT_EQ(ReadBitonal(folder / "other.tif").page.CountDifferences(page), 0);
}

// A CALS file cut short (its header alone, or half its page) is not taken for a page whose end
// is white: the import says where the file ends, the script stops and no copy is made.
TEST(Import, ADamagedCalsFileSaysWhereItEndsAndStopsTheScript) {
    WorkFolder folder("import-damaged");
    filestest::WriteCals(Scan(333, 250, 300), folder / "whole.cg4");
    const std::string whole = Bytes(folder / "whole.cg4");
    constexpr size_t kHeader = 2048;
    const struct {
        const char* name;
        size_t bytes;
        const char* message;
    } cases[] = {
        {"header.cg4", kHeader, "can be read to row 0 of 250"},
        {"half.cg4", kHeader + (whole.size() - kHeader) / 2, "can be read to row 1"},
    };
    for (const auto& c : cases) {
        std::ofstream(folder / c.name, std::ios::binary) << whole.substr(0, c.bytes);
        const auto run = folder.Run({"GIMPORT", std::string("file = ") + c.name, "accept", "ok"});
        EXPECT_EQ(run.exitStatus, 1) << run.output;
        EXPECT_TRUE(Mentions(run, std::string("The file ") + c.name + " is damaged")) << run.output;
        EXPECT_TRUE(Mentions(run, c.message)) << run.output;
        EXPECT_FALSE(std::filesystem::exists(folder / (std::string(c.name) + ".TIF"))) << c.name;
    }
}

// A save in place writes over the file only while it is the one its image was read from: once
// something else wrote it (here another image saved under its name, as another process would),
// a script stops and the other work stays. Saves of its own keep working.
TEST(Save, AFileChangedSinceItWasReadIsNotWrittenOver) {
    const imagetest::Page ink =
        imagetest::MakePage(200, 200, 100, [](int32_t, int32_t) { return true; });
    const std::vector<std::string> erase = {"GATTACH", "shared.tif", "GACTIVE", "GERASE",
                                            "W",       "0.1,0.1",    "0.4,0.9", ""};
    {
        WorkFolder folder("save-twice");
        imagetest::WriteTiff(ink, folder / "shared.tif");
        std::vector<std::string> script = erase;
        script.insert(script.end(), {"GSAVE", "", "Yes", "GERASE", "W", "1.1,0.1", "1.4,0.9", "",
                                     "GSAVE", "", "Yes"});
        const auto run = folder.Run(script);
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        const imagetest::Page saved = ReadBitonal(folder / "shared.tif").page;
        EXPECT_FALSE(saved.At(25, 150));
        EXPECT_FALSE(saved.At(125, 150));
        EXPECT_TRUE(saved.At(75, 150));
    }
    {
        WorkFolder folder("save-changed");
        imagetest::WriteTiff(ink, folder / "shared.tif");
        std::vector<std::string> script = erase;
        script.insert(script.end(),
                      {"GCREATE", "100", "3,0", "5,2", "other.tif", "GSAVE", "3,1", "shared.tif",
                       "Yes", "GACTIVE", "0,1", "GSAVE", "0,1", "shared.tif", "Yes"});
        const auto run = folder.Run(script);
        EXPECT_EQ(run.exitStatus, 1) << run.output;
        EXPECT_TRUE(Mentions(run, "shared.tif was changed on disk")) << run.output;
        // What the other image wrote is there, not this job's page.
        EXPECT_EQ(ReadBitonal(folder / "shared.tif").page.CountInk(), 0);
    }
}

// A save in a format that cannot be written fails with the first reason it met, which standard
// error gives together with the failure, and leaves no file.
TEST(Save, AFormatThatCannotBeWrittenFailsWithItsFirstReason) {
    WorkFolder folder("save-gif");
    imagetest::WriteTiff(imagetest::MakePage(50, 50, 100, [](int32_t x, int32_t) { return x < 9; }),
                         folder / "page.tif");
    const auto run = folder.Run({"GATTACH", "page.tif", "GSAVE", "page.gif"});
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    EXPECT_TRUE(Mentions(run,
                         ": this kind of image file is not supported: The image could not be "
                         "saved to page.gif."))
        << run.output;
    EXPECT_FALSE(std::filesystem::exists(folder / "page.gif"));
}

TEST(Import, AFileTheToolkitCannotReadFailsWithAMessage) {
    WorkFolder folder("unreadable");
    std::ofstream(folder / "scan.rlc") << "not a raster file";
    const auto run = folder.Run({"GIMPORT", "file = scan.rlc", "accept", "ok", "ok"});
    EXPECT_TRUE(Mentions(run, "could not be converted")) << run.output;
    EXPECT_FALSE(std::filesystem::exists(folder / "scan.rlc.TIF"));
}

// An attached CALS image is converted when the user agrees: at the end of the attach, or later
// with GREFERENCE. An image with edits that are not saved is copied with its edits.
TEST(Reference, ConvertsToolkitImagesAndKeepsUnsavedEdits) {
    WorkFolder folder("reference");
    const imagetest::Page page = Scan(300, 200, 100);
    filestest::WriteCals(page, folder / "scan.cg4");
    const auto none = folder.Run({"GREFERENCE"});
    EXPECT_TRUE(Mentions(none, "no image that needs converting")) << none.output;

    const auto declined = folder.Run({"SETVAR", "FILEDIA", "0", "GATTACH", "scan.cg4", "no",
                                      "GREFERENCE", "yes", "DXFOUT", "plan.dxf"});
    ASSERT_EQ(declined.exitStatus, 0) << declined.output;
    EXPECT_EQ(ReadBitonal(folder / "scan.cg4.TIF").page.CountDifferences(page), 0);
    EXPECT_NE(Bytes(folder / "plan.dxf").find("scan.cg4.TIF"), std::string::npos);
    std::filesystem::remove(folder / "scan.cg4.TIF");

    // Erase the top left corner (1 x 1 drawing units, 100 x 100 pixels), then convert.
    const auto edited =
        folder.Run({"SETVAR", "FILEDIA", "0", "GATTACH", "scan.cg4", "no", "GACTIVE", "GERASE", "W",
                    "0,1", "1,2", "", "GREFERENCE", "yes"});
    ASSERT_EQ(edited.exitStatus, 0) << edited.output;
    const imagetest::Page copy = ReadBitonal(folder / "scan.cg4.TIF").page;
    int64_t inkInCorner = 0;
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x) inkInCorner += copy.At(x, y);
    EXPECT_EQ(inkInCorner, 0);
    EXPECT_GT(copy.CountInk(), 0);
}

// Converting at the end of an attach uses the toolkit's layer, so the image being edited stops
// being current first: the next edit asks for an image again instead of using a freed picture.
TEST(Reference, ConvertingAtTheEndOfAnAttachEndsTheEditSession) {
    WorkFolder folder("attach");
    imagetest::WriteTiff(Scan(), folder / "page.tif");
    const imagetest::Page page = Scan(300, 200, 100);
    filestest::WriteCals(page, folder / "scan.cg4");
    const auto run = folder.Run({"SETVAR", "FILEDIA", "0", "GATTACH", "page.tif", "GACTIVE",
                                 "GATTACH", "scan.cg4", "yes", "DXFOUT", "plan.dxf"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(ReadBitonal(folder / "scan.cg4.TIF").page.CountDifferences(page), 0);
    EXPECT_NE(Bytes(folder / "plan.dxf").find("scan.cg4.TIF"), std::string::npos);
}

}  // namespace
