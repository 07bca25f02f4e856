// Text in the host: a style's TrueType face, the room a text takes, paragraph text exploded into
// single-line texts, and transactions that take back what was made inside them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cad/database.h"
#include "platform/cad/database_entities.h"
#include "platform/cad/database_tables.h"
#include "platform/cad/editor_sysvars.h"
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
