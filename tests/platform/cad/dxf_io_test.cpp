// Reading and writing drawings: a new drawing is written as it always was, what is read
// unchanged is written back byte for byte, what changes is written afresh beside what is kept,
// broken files give their line, a failed save leaves the old file, a file without objects gets
// the root dictionary, and images, module objects and text in other scripts survive. When the
// independent DXF reader is installed, it checks the results too.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cad/database.h"
#include "platform/cad/database_internal.h"
#include "platform/imaging/data_model.h"
#include "platform/imaging/image_file.h"

namespace {

namespace fs = std::filesystem;

std::string DataPath(const std::string& name) {
    const char* root = std::getenv("ZUN_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/cad/" + name;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::wstring Wide(const fs::path& path) {
    return path.wstring();
}

// A private folder, removed afterwards.
struct TempFolder {
    fs::path path;
    TempFolder() {
        char pattern[] = "/tmp/zun_dxf_XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
};

bool HaveIndependentReader() {
    return std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0;
}

// Runs the independent comparison of two drawings; true when they agree.
bool IndependentReaderAgrees(const fs::path& original, const fs::path& resaved) {
    const char* root = std::getenv("ZUN_TEST_DATA");
    const fs::path script =
        fs::path(root ? root : "tests/data").parent_path() / "platform/cad/dxf_compare.py";
    const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + original.string() +
                                "' '" + resaved.string() + "'";
    return std::system(command.c_str()) == 0;
}

AcDbObjectId FirstOfKind(AcDbDatabase& db, const AcRxClass* cls) {
    AcDbBlockTableRecord* space = nullptr;
    acdbOpenObject(space, db.modelSpaceId(), AcDb::kForRead);
    AcDbObjectId found;
    for (const AcDbObjectId& id : space->zunEntities()) {
        if (id.objectClass() && id.objectClass()->isDerivedFrom(cls)) {
            found = id;
            break;
        }
    }
    space->close();
    return found;
}

}  // namespace

TEST(DxfIo, UnchangedDrawingIsWrittenBackByteForByte) {
    TempFolder temp;
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDxfFile(Wide(DataPath("kept.dxf")).c_str()), Acad::eOk)
        << zun::cad::LastReadError(db).message;
    const fs::path out = temp.path / "same.dxf";
    ASSERT_EQ(db.dxfOut(Wide(out).c_str()), Acad::eOk);
    EXPECT_EQ(ReadText(out), ReadText(DataPath("kept.dxf")));
}

TEST(DxfIo, NewDrawingIsWrittenAsItAlwaysWas) {
    // What every new drawing starts from, written out: a change to the template shows here.
    AcDbDatabase db;
    std::string text;
    ASSERT_EQ(zun::cad::WriteDxfText(db, text), Acad::eOk);
    EXPECT_EQ(text, ReadText(DataPath("new-drawing.dxf")));
}

TEST(DxfIo, NewDrawingTemplateReadAsAFileGivesTheSameDrawing) {
    // A new drawing is read from the template's groups as they stand, without the checks of a
    // file's numbers: as the text of a file they pass those checks and make the same drawing.
    std::string file;
    for (const auto& [code, value] : zun::cad::DefaultDrawingGroups())
        file += std::to_string(code) + "\n" + std::string(value) + "\n";
    AcDbDatabase db(false);
    zun::cad::DxfReadError error;
    ASSERT_EQ(zun::cad::ReadDxfText(db, file, &error), Acad::eOk) << error.message;
    std::string text;
    ASSERT_EQ(zun::cad::WriteDxfText(db, text), Acad::eOk);
    EXPECT_EQ(text, ReadText(DataPath("new-drawing.dxf")));
}

TEST(DxfIo, ChangedEntityIsWrittenAfreshAndTheRestKept) {
    TempFolder temp;
    AcDbDatabase db(false);
    acdbHostApplicationServices()->setWorkingDatabase(&db);
    ASSERT_EQ(db.readDxfFile(Wide(DataPath("kept.dxf")).c_str()), Acad::eOk);
    AcDbLine* line = nullptr;
    ASSERT_EQ(acdbOpenObject(line, FirstOfKind(db, AcDbLine::desc()), AcDb::kForWrite), Acad::eOk);
    line->setEndPoint(AcGePoint3d(7, 8, 9));
    line->close();
    const fs::path out = temp.path / "changed.dxf";
    ASSERT_EQ(db.dxfOut(Wide(out).c_str()), Acad::eOk);

    AcDbDatabase again(false);
    acdbHostApplicationServices()->setWorkingDatabase(&again);
    ASSERT_EQ(again.readDxfFile(Wide(out).c_str()), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(line, FirstOfKind(again, AcDbLine::desc()), AcDb::kForRead),
              Acad::eOk);
    EXPECT_EQ(line->endPoint(), AcGePoint3d(7, 8, 9));
    resbuf* xdata = line->xData(L"ACAD");
    line->close();
    ASSERT_NE(xdata, nullptr);
    ASSERT_NE(xdata->rbnext, nullptr);
    EXPECT_STREQ(xdata->rbnext->resval.rstring, L"note on a line");
    acutRelRb(xdata);
    // The entity and the object the host does not know are still there, as they were.
    const std::string text = ReadText(out);
    EXPECT_NE(text.find("ZUNWIDGET\n  5\n40\n330\n19\n100\nAcDbEntity\n  8\nWidgets\n"),
              std::string::npos);
    EXPECT_NE(text.find("a note the host does not know\n  1\nsecond line\n"), std::string::npos);
    // Text in another script came through the code page and its escapes.
    AcDbText* label = nullptr;
    ASSERT_EQ(acdbOpenObject(label, FirstOfKind(again, AcDbText::desc()), AcDb::kForRead),
              Acad::eOk);
    EXPECT_STREQ(label->textStringConst(), L"Gr\u00fc\u00dfe \u03a9");
    label->close();
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

// A SPLINE record of the degree with `knots` knots 0, 1, 2 ... and `points` control points.
std::string Spline(int32_t degree, int32_t knots, int32_t points) {
    std::string out = "  0\nSPLINE\n  8\n0\n 71\n" + std::to_string(degree) + "\n";
    for (int32_t k = 0; k < knots; ++k) out += " 40\n" + std::to_string(k) + "\n";
    for (int32_t k = 0; k < points; ++k)
        out += " 10\n" + std::to_string(k) + "\n 20\n" + std::to_string(k % 2) + "\n";
    return out;
}

TEST(DxfIo, SplinesWhoseDataAgreeAreRead) {
    const std::string head = "  0\nSECTION\n  2\nENTITIES\n";
    const std::string end = "  0\nENDSEC\n  0\nEOF\n";
    const std::string cases[] = {
        Spline(3, 8, 4),
        Spline(1, 4, 2),
        Spline(2, 8, 5),
        "  0\nSPLINE\n 71\n3\n 11\n0\n 21\n0\n 11\n1\n 21\n1\n 11\n2\n 21\n0\n",
        "  0\nSPLINE\n 71\n3\n 11\n1\n 21\n1\n",  // one fit point: a point
    };
    for (const std::string& c : cases) {
        AcDbDatabase db(false);
        zun::cad::DxfReadError error;
        EXPECT_EQ(zun::cad::ReadDxfText(db, head + c + end, &error), Acad::eOk)
            << c << error.message;
    }
}

TEST(DxfIo, BrokenFilesGiveTheirLine) {
    const std::string head = "  0\nSECTION\n  2\nENTITIES\n";
    const std::string end = "  0\nENDSEC\n  0\nEOF\n";
    struct Case {
        const char* what;
        std::string text;
        int64_t line;
    } cases[] = {
        {"value missing at the end", head + "  0\nLINE\n  8\n", 8},
        {"code that is no number", head + "  0\nLINE\nxyz\n0\n", 7},
        {"file ends inside a section", head + "  0\nLINE\n  8\n0\n", 8},
        {"no end of file", head + "  0\nENDSEC\n", 6},
        {"vertex outside a polyline", head + "  0\nVERTEX\n  8\n0\n  0\nENDSEC\n  0\nEOF\n", 5},
        {"group before a record", head + " 10\n1.0\n  0\nENDSEC\n  0\nEOF\n", 5},
        {"no section", "  0\nLINE\n  0\nEOF\n", 1},
        {"empty file", "", 0},
        // Numbers that are not wholly one finite number, and a radius below zero.
        {"text after a number", head + "  0\nLINE\n 11\n12abc\n", 8},
        {"decimal comma", head + "  0\nLINE\n 11\n1,5\n", 8},
        {"not a number", head + "  0\nPOINT\n 10\nnan\n", 8},
        {"infinite", head + "  0\nPOINT\n 20\n-inf\n", 8},
        {"integer group with text", head + "  0\nLINE\n 62\nred\n", 8},
        {"negative radius", head + "  0\nCIRCLE\n 40\n-2\n", 8},
        // Splines whose degree, knots and control points do not agree (the record's line).
        {"spline of negative degree", head + Spline(-3, 7, 4) + end, 5},
        {"spline of degree 0", head + Spline(0, 5, 4) + end, 5},
        {"spline with a knot too few", head + Spline(3, 7, 4) + end, 5},
        {"spline with fewer control points than its degree", head + Spline(3, 6, 2) + end, 5},
        {"spline with knots and no control points", head + Spline(3, 4, 0) + end, 5},
    };
    for (const Case& c : cases) {
        AcDbDatabase db(false);
        zun::cad::DxfReadError error;
        EXPECT_NE(zun::cad::ReadDxfText(db, c.text, &error), Acad::eOk) << c.what;
        EXPECT_EQ(error.line, c.line) << c.what << ": " << error.message;
        EXPECT_NE(error.message.find("line " + std::to_string(c.line)), std::string::npos)
            << c.what;
        // What is left is a usable empty drawing.
        EXPECT_FALSE(db.modelSpaceId().isNull()) << c.what;
    }
}

TEST(DxfIo, FailedSaveLeavesTheOldFile) {
    TempFolder temp;
    const fs::path target = temp.path / "old.dxf";
    { std::ofstream(target) << "old contents\n"; }
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    AcDbDatabase db;
    EXPECT_NE(db.dxfOut(Wide(target).c_str()), Acad::eOk);  // read-only: refused
    EXPECT_EQ(ReadText(target), "old contents\n");
    EXPECT_NE(db.dxfOut(Wide(temp.path / "no/such/folder/x.dxf").c_str()), Acad::eOk);
    // Nothing was left beside the target.
    int32_t files = 0;
    for (const auto& entry : fs::directory_iterator(temp.path)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(DxfIo, ImageSurvivesASaveAndResolvesBesideTheDrawing) {
    TempFolder temp;
    fs::create_directories(temp.path / "scans");
    // A PNG of 40 x 30 pixels at 200 dots per inch.
    const Atil::Image plan(Atil::Size{40, 30}, Atil::BitonalModel());
    ASSERT_EQ(Atil::WriteImageToFile(plan, temp.path / "scans/plan.png", {25.4 / 200, 25.4 / 200}),
              Atil::FileStatus::kOk);
    const fs::path drawing = temp.path / "drawing.dxf";
    {
        AcDbDatabase db;
        acdbHostApplicationServices()->setWorkingDatabase(&db);
        AcDbObjectId dictionaryId;
        ASSERT_EQ(AcDbRasterImageDef::createImageDictionary(&db, dictionaryId), Acad::eOk);
        AcDbDictionary* dictionary = nullptr;
        ASSERT_EQ(acdbOpenObject(dictionary, dictionaryId, AcDb::kForWrite), Acad::eOk);
        auto* definition = new AcDbRasterImageDef;
        definition->setSourceFileName(Wide(temp.path / "scans/plan.png").c_str());
        ASSERT_EQ(definition->load(), Acad::eOk);
        EXPECT_EQ(definition->size().x, 40);
        EXPECT_NEAR(definition->resolutionMMPerPixel().x, 25.4 / 200, 1e-4);
        definition->setSourceFileName(L"scans\\plan.png");  // as another program would name it
        const std::wstring name = AcDbRasterImageDef::suggestName(dictionary, L"c:\\x\\plan.png");
        EXPECT_EQ(name, L"plan");
        AcDbObjectId definitionId;
        ASSERT_EQ(dictionary->setAt(name.c_str(), definition, definitionId), Acad::eOk);
        dictionary->close();
        auto* image = new AcDbRasterImage;
        image->setImageDefId(definitionId);
        image->setOrientation(AcGePoint3d(0, 0, 0), AcGeVector3d(40, 0, 0), AcGeVector3d(0, 30, 0));
        AcDbBlockTableRecord* space = nullptr;
        acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite);
        AcDbObjectId imageId;
        ASSERT_EQ(space->appendAcDbEntity(imageId, image), Acad::eOk);
        space->close();
        auto* reactor = new AcDbRasterImageDefReactor;
        AcDbObjectId reactorId;
        db.addAcDbObject(reactorId, reactor);
        reactor->setOwnerId(imageId);
        reactor->close();
        image->setReactorId(reactorId);
        image->close();
        definition->addPersistentReactor(reactorId);
        definition->close();
        ASSERT_EQ(db.dxfOut(Wide(drawing).c_str()), Acad::eOk);
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    }
    const std::string text = ReadText(drawing);
    EXPECT_NE(text.find("CLASS\n  1\nIMAGE\n"), std::string::npos);
    EXPECT_NE(text.find("CLASS\n  1\nIMAGEDEF_REACTOR\n"), std::string::npos);
    EXPECT_NE(text.find("ACAD_IMAGE_VARS"), std::string::npos);

    AcDbDatabase db(false);
    ASSERT_EQ(db.readDxfFile(Wide(drawing).c_str()), Acad::eOk);
    AcDbRasterImage* image = nullptr;
    ASSERT_EQ(acdbOpenObject(image, FirstOfKind(db, AcDbRasterImage::desc()), AcDb::kForRead),
              Acad::eOk);
    AcGePoint3d origin;
    AcGeVector3d u, v;
    image->getOrientation(origin, u, v);
    EXPECT_EQ(u.x, 40);
    EXPECT_EQ(v.y, 30);
    AcDbRasterImageDef* definition = nullptr;
    ASSERT_EQ(acdbOpenObject(definition, image->imageDefId(), AcDb::kForWrite), Acad::eOk);
    EXPECT_FALSE(image->reactorId().isNull());
    image->close();
    EXPECT_EQ(fs::path(definition->activeFileName()), temp.path / "scans/plan.png");
    EXPECT_EQ(definition->entityCount(), 1);
    definition->close();
    if (HaveIndependentReader()) {
        const std::string audit =
            "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
            "a=d.audit(); sys.exit(len(a.errors) + len(a.fixes) + "
            "(0 if len(d.modelspace().query('IMAGE')) == 1 else 1))\" '" +
            drawing.string() + "'";
        EXPECT_EQ(std::system(audit.c_str()), 0);
    }
}

namespace {

// A module's object that writes nothing of its own and records the version it is written in.
struct Probe : AcDbObject {
    static AcRxClass* cls;
    static AcDb::AcDbDwgVersion written;
    AcRxClass* isA() const override { return cls; }
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override {
        AcDb::AcDbDwgVersion version;
        AcDb::MaintenanceReleaseVersion maintenance;
        filer->dwgVersion(version, maintenance);
        written = version;
        return AcDbObject::dwgOutFields(filer);
    }
};
AcRxClass* Probe::cls = nullptr;
AcDb::AcDbDwgVersion Probe::written = AcDb::kDHL_MC0_0;

}  // namespace

TEST(DxfIo, ModuleObjectIsWrittenWithItsClass) {
    Probe::cls = newBrxClass(
        L"ZunProbe", L"AcDbObject", 1, 1, 1024, []() -> AcRxObject* { return new Probe; }, nullptr,
        L"ZUNPROBE", L"\"\"");
    ASSERT_NE(Probe::cls, nullptr);
    TempFolder temp;
    const fs::path out = temp.path / "probe.dxf";
    {
        AcDbDatabase db;
        AcDbDictionary* nod = nullptr;
        ASSERT_EQ(db.getNamedObjectsDictionary(nod, AcDb::kForWrite), Acad::eOk);
        auto* probe = new Probe;
        AcDbObjectId id;
        ASSERT_EQ(nod->setAt(L"ZUNPROBE", probe, id), Acad::eOk);
        probe->close();
        nod->close();
        ASSERT_EQ(db.dxfOut(Wide(out).c_str()), Acad::eOk);
        EXPECT_EQ(Probe::written, db.originalFileVersion());
    }
    const std::string text = ReadText(out);
    EXPECT_NE(text.find("CLASS\n  1\nZUNPROBE\n  2\nZunProbe\n  3\n\"\"\n 90\n1024\n"),
              std::string::npos);
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDxfFile(Wide(out).c_str()), Acad::eOk);
    AcDbDictionary* nod = nullptr;
    ASSERT_EQ(db.getNamedObjectsDictionary(nod, AcDb::kForRead), Acad::eOk);
    AcDbObjectId id;
    ASSERT_EQ(nod->getAt(L"ZUNPROBE", id), Acad::eOk);
    nod->close();
    EXPECT_EQ(id.objectClass(), Probe::cls);
    // Once the class is gone its object is kept as one the host does not know, and saved.
    deleteAcRxClass(Probe::cls);
    EXPECT_NE(id.objectClass(), Probe::cls);
    const fs::path later = temp.path / "later.dxf";
    ASSERT_EQ(db.dxfOut(Wide(later).c_str()), Acad::eOk);
    EXPECT_NE(ReadText(later).find("  0\nZUNPROBE\n"), std::string::npos);
}

TEST(DxfIo, CurvedMultileaderExplodesIntoArrowheadCurveAndText) {
    // curved_multileader.dxf: a multileader with a curved leader through 0.5,0.3 (the arrow's
    // tip, arrowhead 0.12) and 1,1.2 to its last point -0.2,0.94, landing 0.2 along x, and the
    // text "CURVE". The curve leaves the arrowhead's base along the first segment and ends at
    // the landing's end along the landing, as an independent reader draws it.
    AcDbDatabase db(false);
    acdbHostApplicationServices()->setWorkingDatabase(&db);
    ASSERT_EQ(db.readDxfFile(Wide(DataPath("curved_multileader.dxf")).c_str()), Acad::eOk);
    AcDbEntity* leader = nullptr;
    ASSERT_EQ(
        acdbOpenObject(leader, FirstOfKind(db, zun::cad::UnknownEntity::desc()), AcDb::kForRead),
        Acad::eOk);
    AcDbVoidPtrArray pieces;
    ASSERT_EQ(leader->explode(pieces), Acad::eOk);
    leader->close();
    int32_t solids = 0, texts = 0, curves = 0;
    const AcGeVector3d first = (AcGePoint3d(1, 1.2, 0) - AcGePoint3d(0.5, 0.3, 0)).normal();
    for (void* p : pieces) {
        auto* piece = static_cast<AcDbEntity*>(p);
        if (AcDbSolid::cast(piece)) ++solids;
        if (const auto* text = AcDbMText::cast(piece)) {
            ++texts;
            ACHAR* contents = text->contents();
            EXPECT_EQ(std::wstring(contents), L"CURVE");
            std::free(contents);
        }
        if (const auto* curve = AcDbSpline::cast(piece)) {
            ++curves;
            AcGePoint3dArray fit;
            int32_t degree = 0;
            double tolerance = 0;
            bool tangents = false;
            AcGeVector3d start, end;
            ASSERT_EQ(curve->getFitData(fit, degree, tolerance, tangents, start, end), Acad::eOk);
            ASSERT_EQ(fit.length(), 3);
            EXPECT_NEAR(fit[0].distanceTo(AcGePoint3d(0.5, 0.3, 0) + first * 0.12), 0, 1e-9);
            EXPECT_NEAR(fit[1].distanceTo(AcGePoint3d(1, 1.2, 0)), 0, 1e-9);
            EXPECT_NEAR(fit[2].distanceTo(AcGePoint3d(0, 0.94, 0)), 0, 1e-9);
            EXPECT_NEAR((start.normal() - first).length(), 0, 1e-9);
            EXPECT_NEAR((end.normal() - AcGeVector3d(1, 0, 0)).length(), 0, 1e-9);
        }
        delete piece;
    }
    EXPECT_EQ(solids, 1);
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(curves, 1);
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

TEST(DxfIo, IndependentReaderSeesTheSameDrawing) {
    if (!HaveIndependentReader()) GTEST_SKIP() << "the independent DXF reader is not installed";
    TempFolder temp;
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDxfFile(Wide(DataPath("kept.dxf")).c_str()), Acad::eOk);
    // Everything written afresh: the reader must still see the same values.
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    for (const AcDbObjectId& id : space->zunEntities()) {
        AcDbEntity* entity = nullptr;
        ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForWrite), Acad::eOk);
        entity->assertWriteEnabled();
        entity->close();
    }
    space->close();
    const fs::path out = temp.path / "fresh.dxf";
    ASSERT_EQ(db.dxfOut(Wide(out).c_str()), Acad::eOk);
    EXPECT_TRUE(IndependentReaderAgrees(DataPath("kept.dxf"), out));
}

TEST(DxfIo, OldDrawingGetsNewKindsInItsOwnTerms) {
    // The least an R12 drawing needs: a header and an entities section.
    const std::string r12 =
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
        " 11\n1.0\n 21\n1.0\n 31\n0.0\n  0\nENDSEC\n  0\nEOF\n";
    AcDbDatabase db(false);
    acdbHostApplicationServices()->setWorkingDatabase(&db);
    ASSERT_EQ(zun::cad::ReadDxfText(db, r12, nullptr), Acad::eOk);
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* polyline = new AcDbPolyline;
    polyline->addVertexAt(0, AcGePoint2d(0, 0), 1.0);
    polyline->addVertexAt(1, AcGePoint2d(4, 0));
    polyline->setLayer(L"Outline");
    space->appendAcDbEntity(polyline);
    polyline->close();
    space->close();
    std::string text;
    ASSERT_EQ(zun::cad::WriteDxfText(db, text), Acad::eOk);
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    EXPECT_EQ(text.find("LWPOLYLINE"), std::string::npos);
    EXPECT_EQ(text.find("AcDb"), std::string::npos);  // no subclass markers in R12
    EXPECT_NE(text.find("POLYLINE\n  8\nOutline\n"), std::string::npos);
    EXPECT_NE(text.find("VERTEX\n  8\nOutline\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 42\n1.0\n"),
              std::string::npos);
    EXPECT_NE(text.find("LAYER\n  2\nOutline\n"), std::string::npos);
    AcDbDatabase again(false);
    ASSERT_EQ(zun::cad::ReadDxfText(again, text, nullptr), Acad::eOk);
}

TEST(DxfIo, DrawingWithoutObjectsGetsTheRootDictionary) {
    // Only entities: no header, tables or objects.
    const std::string bare =
        "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
        " 11\n1.0\n 21\n1.0\n 31\n0.0\n  0\nENDSEC\n  0\nEOF\n";
    AcDbDatabase db(false);
    acdbHostApplicationServices()->setWorkingDatabase(&db);
    ASSERT_EQ(zun::cad::ReadDxfText(db, bare, nullptr), Acad::eOk);
    AcDbRasterVariables* variables = AcDbRasterVariables::openRasterVariables(AcDb::kForWrite);
    ASSERT_NE(variables, nullptr);
    variables->setImageFrame(AcDbRasterVariables::kImageFrameOff);
    variables->close();
    std::string text;
    ASSERT_EQ(zun::cad::WriteDxfText(db, text), Acad::eOk);
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    AcDbDatabase again(false);
    acdbHostApplicationServices()->setWorkingDatabase(&again);
    ASSERT_EQ(zun::cad::ReadDxfText(again, text, nullptr), Acad::eOk);
    variables = AcDbRasterVariables::openRasterVariables(AcDb::kForRead);
    ASSERT_NE(variables, nullptr);
    EXPECT_EQ(variables->imageFrame(), AcDbRasterVariables::kImageFrameOff);
    variables->close();
    AcDbDictionary* root = nullptr;
    ASSERT_EQ(again.getNamedObjectsDictionary(root, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(root->numEntries(), 1);
    root->close();
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

TEST(DxfIo, ExtrusionDirectionsSurviveAWriteAndARead) {
    // One entity of each kind that keeps an extrusion direction, tilted, and one on the z axis
    // (which the file leaves out).
    const AcGeVector3d tilted = AcGeVector3d(0, 0.6, 0.8);
    AcDbDatabase db;
    acdbHostApplicationServices()->setWorkingDatabase(&db);
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* polyline = new AcDbPolyline;
    polyline->addVertexAt(0, AcGePoint2d(0, 0));
    polyline->addVertexAt(1, AcGePoint2d(4, 0));
    polyline->setNormal(tilted);
    auto* text = new AcDbText(AcGePoint3d(1, 2, 0), L"tilted");
    text->setNormal(tilted);
    auto* paragraph = new AcDbMText;
    paragraph->setContents(L"tilted too");
    paragraph->setNormal(tilted);
    auto* circle = new AcDbCircle(AcGePoint3d(5, 5, 0), tilted, 2);
    auto* flat = new AcDbCircle(AcGePoint3d(9, 9, 0), AcGeVector3d::kZAxis, 1);
    for (AcDbEntity* entity :
         std::initializer_list<AcDbEntity*>{polyline, text, paragraph, circle, flat}) {
        space->appendAcDbEntity(entity);
        entity->close();
    }
    space->close();
    std::string written;
    ASSERT_EQ(zun::cad::WriteDxfText(db, written), Acad::eOk);
    AcDbDatabase again(false);
    ASSERT_EQ(zun::cad::ReadDxfText(again, written, nullptr), Acad::eOk);
    acdbHostApplicationServices()->setWorkingDatabase(&again);
    ASSERT_EQ(acdbOpenObject(space, again.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    std::vector<AcGeVector3d> normals;
    for (const AcDbObjectId& id : space->zunEntities()) {
        AcDbEntity* entity = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eOk);
        if (auto* p = AcDbPolyline::cast(entity)) normals.push_back(p->normal());
        if (auto* t = AcDbText::cast(entity)) normals.push_back(t->normal());
        if (auto* m = AcDbMText::cast(entity)) normals.push_back(m->normal());
        if (auto* c = AcDbCircle::cast(entity)) normals.push_back(c->normal());
        entity->close();
    }
    space->close();
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    ASSERT_EQ(normals.size(), 5u);
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(normals[i].isEqualTo(tilted)) << i;
    EXPECT_TRUE(normals[4].isEqualTo(AcGeVector3d::kZAxis));
}

TEST(DxfIo, ImagePixelsMapToTheirCentres) {
    // 4 x 2 pixels of 10 units placed at (100, 200): the top left pixel's centre is (105, 215).
    AcDbRasterImage image;
    image.zunSetImageSize(AcGeVector2d(4, 2));
    ASSERT_TRUE(image.setOrientation(AcGePoint3d(100, 200, 0), AcGeVector3d(40, 0, 0),
                                     AcGeVector3d(0, 20, 0)));
    AcGeMatrix3d toModel;
    image.getPixelToModelTransform(toModel);
    AcGePoint3d model;
    AcDbRasterImage::pixelToModel(toModel, AcGePoint2d(0, 0), model);
    EXPECT_EQ(model, AcGePoint3d(105, 215, 0));
    AcDbRasterImage::pixelToModel(toModel, AcGePoint2d(3.5, 1.5), model);
    EXPECT_EQ(model, AcGePoint3d(140, 200, 0));  // the far corner
    AcGePoint2d pixel;
    AcDbRasterImage::modelToPixel(toModel.inverse(), AcGePoint3d(125, 205, 0), pixel);
    EXPECT_NEAR(pixel.x, 2, 1e-12);
    EXPECT_NEAR(pixel.y, 1, 1e-12);
    AcGePoint3dArray corners;
    image.getVertices(corners);
    ASSERT_EQ(corners.length(), 5);
    EXPECT_EQ(corners[2], AcGePoint3d(140, 220, 0));
}
