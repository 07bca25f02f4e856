// Text in the host: a style's TrueType face, the room a text takes, paragraph text exploded into
// single-line texts, and transactions that take back what was made inside them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cad/database.h"
#include "platform/cad/database_entities.h"
#include "platform/cad/database_tables.h"
#include "platform/cad/editor_sysvars.h"
#include "platform/cad/shx_glyph_boxes.h"
#include "platform/cad/text_extents.h"
#include "platform/cad/transaction_manager.h"
#include "platform/cad/truetype_font.h"

namespace {

struct Working {
    AcDbDatabase db;
    Working() { acdbHostApplicationServices()->setWorkingDatabase(&db); }
    ~Working() { acdbHostApplicationServices()->setWorkingDatabase(nullptr); }

    AcDbObjectId AddStyle(const wchar_t* name, const wchar_t* file) {
        AcDbTextStyleTable* table = nullptr;
        AcDbObjectId id;
        if (acdbOpenObject(table, db.textStyleTableId(), AcDb::kForWrite) != Acad::eOk) return id;
        auto* style = new AcDbTextStyleTableRecord;
        style->setName(name);
        style->setFileName(file);
        table->add(id, style);
        style->close();
        table->close();
        return id;
    }
    AcDbObjectId Append(AcDbEntity* entity) {
        AcDbBlockTableRecord* space = nullptr;
        AcDbObjectId id;
        if (acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite) != Acad::eOk) return id;
        space->appendAcDbEntity(id, entity);
        entity->close();
        space->close();
        return id;
    }
};

std::wstring FaceOf(AcDbObjectId id, bool* bold = nullptr, bool* italic = nullptr,
                    int32_t* charset = nullptr) {
    AcDbTextStyleTableRecord* style = nullptr;
    if (acdbOpenObject(style, id, AcDb::kForRead) != Acad::eOk) return L"<not opened>";
    ACHAR* face = nullptr;
    bool b = false, i = false;
    int32_t c = 0, p = 0;
    style->font(face, b, i, c, p);
    style->close();
    std::wstring out = face ? face : L"";
    acutDelString(face);
    if (bold) *bold = b;
    if (italic) *italic = i;
    if (charset) *charset = c;
    return out;
}

TEST(TextStyleFace, FromTheFileNameOrTheStoredFaceAndKeptInTheDrawing) {
    Working w;
    EXPECT_EQ(FaceOf(w.AddStyle(L"TT", L"fonts/DejaVuSans.ttf")), L"DejaVuSans");
    EXPECT_EQ(FaceOf(w.AddStyle(L"SHX", L"romans.shx")), L"");
    const AcDbObjectId named = w.AddStyle(L"NAMED", L"arial.ttf");
    AcDbTextStyleTableRecord* style = nullptr;
    ASSERT_EQ(acdbOpenObject(style, named, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(style->setFont(L"DejaVu Serif", true, false, 161, 34), Acad::eOk);
    style->close();

    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("zun-style-" + std::to_string(::getpid()) + ".dxf");
    ASSERT_EQ(w.db.dxfOut(file.wstring().c_str()), Acad::eOk);
    AcDbDatabase again(false);
    ASSERT_EQ(again.readDxfFile(file.wstring().c_str()), Acad::eOk);
    std::filesystem::remove(file);
    AcDbTextStyleTable* table = nullptr;
    ASSERT_EQ(acdbOpenObject(table, again.textStyleTableId(), AcDb::kForRead), Acad::eOk);
    AcDbObjectId read;
    ASSERT_EQ(table->getAt(L"NAMED", read), Acad::eOk);
    table->close();
    bool bold = false, italic = true;
    int32_t charset = 0;
    EXPECT_EQ(FaceOf(read, &bold, &italic, &charset), L"DejaVu Serif");
    EXPECT_TRUE(bold);
    EXPECT_FALSE(italic);
    EXPECT_EQ(charset, 161);
}

TEST(TextExtents, TrueTypeTextsAreMeasuredWithTheirFace) {
    Working w;
    w.AddStyle(L"TT", L"DejaVuSans.ttf");
    const auto narrow = zun::cad::MeasureTextLine(&w.db, L"TT", L"iiii", 1, 1);
    const auto wide = zun::cad::MeasureTextLine(&w.db, L"TT", L"MMMM", 1, 1);
    EXPECT_LT(narrow.advance * 2, wide.advance);
    EXPECT_GT(wide.ascent, 1.0);  // a face reaches above its capitals
    EXPECT_GT(wide.descent, 0.2);
    EXPECT_NEAR(zun::cad::MeasureTextLine(&w.db, L"TT", L"MMMM", 1, 2).advance, 2 * wide.advance,
                1e-9);
    // A stroke-font style is estimated: every character alike.
    const auto shx = zun::cad::MeasureTextLine(&w.db, L"Standard", L"iiii", 1, 1);
    EXPECT_DOUBLE_EQ(shx.advance, 2.4);
    EXPECT_DOUBLE_EQ(shx.ascent, 1);
}

// A shapes font of 10 units to the capitals: "A" draws 10 up and 5 right, then goes down to
// the baseline and on by 2 with the pen up; "B" draws half a circle of radius 5 counter-clockwise
// from the pen (centre 5 to its left) and moves on 12; "?" only moves on 3.
std::filesystem::path WriteTestFont() {
    using Bytes = std::vector<uint8_t>;
    const std::vector<std::pair<int32_t, Bytes>> shapes = {
        {0, {'f', 0, 10, 2, 0}},
        {'?', {'q', 0, 2, 0x30, 0}},
        {'A', {'a', 0, 1, 0xA4, 0x50, 2, 0xAC, 0x20, 0}},
        {'B', {'b', 0, 1, 10, 5, 0x04, 2, 0xC0, 0}},
    };
    const std::string header = "AutoCAD-86 shapes 1.0\r\n\x1a";
    Bytes out(header.begin(), header.end());
    const auto put = [&](int32_t v) {
        out.push_back(static_cast<uint8_t>(v & 0xff));
        out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
    };
    put(0);
    put(0);
    put(static_cast<int32_t>(shapes.size()));
    for (const auto& [number, bytes] : shapes) {
        put(number);
        put(static_cast<int32_t>(bytes.size()));
    }
    for (const auto& shape : shapes)
        out.insert(out.end(), shape.second.begin(), shape.second.end());
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("zun-glyphs-" + std::to_string(::getpid()) + ".shx");
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(out.data(), 1, out.size(), file);
    std::fclose(file);
    return path;
}

TEST(TextExtents, ShxTextsReachAsFarAsTheirGlyphsDraw) {
    const std::filesystem::path font = WriteTestFont();
    struct Case {
        const wchar_t* text;
        double widthFactor, advance, left, right, top;
    } cases[] = {
        {L"A", 1, 0.7, 0, 0.5, 1},
        {L"A", 2, 1.4, 0, 1.0, 1},
        // The half circle of "B" runs from the pen at 0.7 over 0.2 to -0.3; the pen ends at 0.9.
        {L"AB", 1, 0.9, -0.3, 0.7, 1},
        // A missing character is drawn, and measured, as "?".
        {L"AZ", 1, 1.0, 0, 0.5, 1},
    };
    for (const Case& c : cases) {
        zun::cad::ShxLineBox box;
        ASSERT_TRUE(zun::cad::MeasureShxLine(font.string(), c.text, 1, c.widthFactor, &box));
        EXPECT_NEAR(box.advance, c.advance, 1e-9) << c.text;
        EXPECT_NEAR(box.left, c.left, 1e-9) << c.text;
        EXPECT_NEAR(box.right, c.right, 1e-9) << c.text;
        EXPECT_NEAR(box.top, c.top, 1e-9) << c.text;
        EXPECT_NEAR(box.bottom, 0, 1e-9) << c.text;
    }
    // A text of the style: its extents are its glyphs' box from its position.
    Working w;
    const AcDbObjectId style = w.AddStyle(L"GLYPHS", font.wstring().c_str());
    const AcDbObjectId id = w.Append(new AcDbText(AcGePoint3d(1, 2, 0), L"A", style, 2, 0));
    AcDbText* text = nullptr;
    ASSERT_EQ(acdbOpenObject(text, id, AcDb::kForRead), Acad::eOk);
    AcDbExtents extents;
    EXPECT_EQ(text->getGeomExtents(extents), Acad::eOk);
    text->close();
    EXPECT_NEAR(extents.minPoint().x, 1, 1e-9);
    EXPECT_NEAR(extents.minPoint().y, 2, 1e-9);
    EXPECT_NEAR(extents.maxPoint().x, 2, 1e-9);
    EXPECT_NEAR(extents.maxPoint().y, 4, 1e-9);
    // A file that is no font is not measured.
    zun::cad::ShxLineBox box;
    EXPECT_FALSE(zun::cad::MeasureShxLine("/nonexistent/none.shx", L"A", 1, 1, &box));
    std::filesystem::remove(font);
}

TEST(TrueTypeBitmap, TooLargeASurfaceIsRefusedNotAllocated) {
    const zun::cad::MonoBitmap huge(1 << 16, 1 << 16);
    EXPECT_FALSE(huge.valid());
    EXPECT_FALSE(huge.IsBlack(10, 10));
    zun::cad::MonoBitmap small(70, 3);
    ASSERT_TRUE(small.valid());
    small.SetBlack(69, 2);
    small.SetBlack(64, 0);
    EXPECT_TRUE(small.IsBlack(69, 2));
    EXPECT_FALSE(small.IsBlack(68, 2));
    small.FillWhite(0, 0, 70, 1);
    EXPECT_FALSE(small.IsBlack(64, 0));
    EXPECT_TRUE(small.IsBlack(69, 2));
}

TEST(MTextExplode, LinesInTheParagraphsStyleFromItsAttachmentPoint) {
    Working w;
    const AcDbObjectId style = w.AddStyle(L"TT", L"DejaVuSans.ttf");
    AcDbMText mtext;
    mtext.setTextStyle(style);
    mtext.setTextHeight(0.5);
    mtext.setAttachment(AcDbMText::kBottomLeft);
    mtext.setLocation(AcGePoint3d(2, 3, 0));
    mtext.setContents(L"first\\Psecond");
    AcDbVoidPtrArray pieces;
    ASSERT_EQ(mtext.explode(pieces), Acad::eOk);
    ASSERT_EQ(pieces.length(), 2);
    auto* first = static_cast<AcDbText*>(pieces[0]);
    auto* second = static_cast<AcDbText*>(pieces[1]);
    // Attached bottom left: the last line stands on the location, the first one line step up.
    EXPECT_NEAR(second->position().x, 2, 1e-12);
    EXPECT_NEAR(second->position().y, 3, 1e-12);
    EXPECT_NEAR(first->position().y, 3 + 0.5 * 1.667, 1e-9);
    EXPECT_EQ(std::wstring(first->textStringConst()), L"first");
    EXPECT_EQ(first->textStyle(), style);
    EXPECT_DOUBLE_EQ(first->height(), 0.5);
    // The paragraph's box holds both lines.
    AcDbExtents box;
    ASSERT_EQ(mtext.getGeomExtents(box), Acad::eOk);
    EXPECT_NEAR(box.minPoint().y, 3, 1e-9);
    EXPECT_NEAR(box.maxPoint().y, 3 + 0.5 + 0.5 * 1.667, 1e-9);
    for (int32_t i = 0; i < pieces.length(); ++i) delete static_cast<AcDbEntity*>(pieces[i]);
}

TEST(MTextExplode, FileLineFeedsBreakAndLongParagraphsWrapAtSpacesWithinTheWidth) {
    AcDbMText mtext;
    mtext.setTextHeight(1);
    // Estimated at 0.6 a character: "aaa bbb" is 4.2 wide, "aaa" 1.8.
    mtext.setWidth(3);
    mtext.setContents(L"first^Jaaa bbb ccccccc");
    AcDbVoidPtrArray pieces;
    ASSERT_EQ(mtext.explode(pieces), Acad::eOk);
    std::vector<std::wstring> lines;
    for (int32_t i = 0; i < pieces.length(); ++i) {
        auto* text = static_cast<AcDbText*>(pieces[i]);
        lines.push_back(text->textStringConst());
        delete text;
    }
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"first", L"aaa", L"bbb", L"ccccccc"}));
}

TEST(Transactions, AnAbortTakesBackWhatWasMadeInsideIt) {
    Working w;
    AcTransactionManager* manager = acTransactionManagerPtr();
    const AcDbObjectId before = w.Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    ASSERT_EQ(manager->startTransaction(), Acad::eOk);
    const AcDbObjectId inside = w.Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0)));
    ASSERT_EQ(manager->abortTransaction(), Acad::eOk);
    EXPECT_TRUE(inside.isErased());
    EXPECT_FALSE(before.isErased());

    ASSERT_EQ(manager->startTransaction(), Acad::eOk);
    const AcDbObjectId kept = w.Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(3, 0, 0)));
    ASSERT_EQ(manager->endTransaction(), Acad::eOk);
    EXPECT_FALSE(kept.isErased());
    EXPECT_EQ(manager->abortTransaction(), Acad::eNotApplicable);
}

}  // namespace
