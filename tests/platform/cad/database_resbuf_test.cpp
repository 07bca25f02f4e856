// The list interface: building lists, making, reading and changing entities through them, and
// selection filters.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "platform/cad/database.h"

namespace {

struct Working {
    AcDbDatabase db;
    Working() { acdbHostApplicationServices()->setWorkingDatabase(&db); }
    ~Working() { acdbHostApplicationServices()->setWorkingDatabase(nullptr); }
};

const resbuf* Find(const resbuf* list, int16_t code) {
    for (; list; list = list->rbnext) {
        if (list->restype == code) return list;
    }
    return nullptr;
}

struct List {
    resbuf* rb;
    explicit List(resbuf* list) : rb(list) {}
    ~List() { acutRelRb(rb); }
};

}  // namespace

TEST(DatabaseResbuf, EntMakeThenEntGetGivesTheValuesBack) {
    Working w;
    const double start[3] = {1, 2, 0}, end[3] = {4, 6, 0};
    List make(acutBuildList(RTDXF0, L"LINE", 8, L"Plan", 10, start, 11, end, 62, 3, 0));
    ASSERT_NE(make.rb, nullptr);
    ASSERT_EQ(acdbEntMake(make.rb), RTNORM);
    ads_name last;
    ASSERT_EQ(acdbEntLast(last), RTNORM);
    List got(acdbEntGet(last));
    ASSERT_NE(got.rb, nullptr);
    EXPECT_EQ(got.rb->restype, -1);
    EXPECT_STREQ(Find(got.rb, 0)->resval.rstring, L"LINE");
    EXPECT_STREQ(Find(got.rb, 8)->resval.rstring, L"Plan");
    EXPECT_EQ(Find(got.rb, 62)->resval.rint, 3);
    EXPECT_EQ(Find(got.rb, 11)->resval.rpoint[1], 6);
    EXPECT_EQ(Find(got.rb, 330)->resval.rlname[0], w.db.modelSpaceId().asOldId());
    // The missing layer came with it.
    EXPECT_TRUE(w.db.hasSysVar(L"CLAYER"));
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(w.db.getLayerTable(layers, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(layers->has(L"Plan"));
    layers->close();
}

TEST(DatabaseResbuf, EntMakeRefusesIncompleteLists) {
    Working w;
    const double centre[3] = {0, 0, 0};
    struct Case {
        const char* what;
        resbuf* list;
    } cases[] = {
        {"circle without radius", acutBuildList(RTDXF0, L"CIRCLE", 10, centre, 0)},
        {"circle of radius 0", acutBuildList(RTDXF0, L"CIRCLE", 10, centre, 40, 0.0, 0)},
        {"unknown kind", acutBuildList(RTDXF0, L"NOSUCHTHING", 10, centre, 0)},
        {"insert of a missing block",
         acutBuildList(RTDXF0, L"INSERT", 2, L"NOBLOCK", 10, centre, 0)},
        {"vertex outside a polyline", acutBuildList(RTDXF0, L"VERTEX", 10, centre, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(acdbEntMake(c.list), RTREJ) << c.what;
        acutRelRb(c.list);
    }
    ads_name last;
    EXPECT_EQ(acdbEntLast(last), RTERROR);
}

TEST(DatabaseResbuf, KindsKeptAsRecordsAreMadeFromTheirLists) {
    // The walker copies such entities out of blocks through their lists: each comes back with
    // its own kind and groups.
    Working w;
    const double base[3] = {1, 2, 0}, along[3] = {1, 0, 0}, c[3] = {3, 2, 0}, d[3] = {3, 4, 0};
    struct Case {
        const wchar_t* kind;
        resbuf* list;
    } cases[] = {
        {L"RAY", acutBuildList(RTDXF0, L"RAY", 100, L"AcDbRay", 10, base, 11, along, 0)},
        {L"XLINE", acutBuildList(RTDXF0, L"XLINE", 100, L"AcDbXline", 10, base, 11, along, 0)},
        {L"TOLERANCE", acutBuildList(RTDXF0, L"TOLERANCE", 100, L"AcDbFcf", 3, L"Standard", 10,
                                     base, 1, L"{\\Fgdt;j}%%v0.1", 11, along, 0)},
        {L"TRACE", acutBuildList(RTDXF0, L"TRACE", 10, base, 11, along, 12, c, 13, d, 0)},
        {L"3DFACE", acutBuildList(RTDXF0, L"3DFACE", 10, base, 11, along, 12, c, 13, d, 0)},
        {L"DIMENSION", acutBuildList(RTDXF0, L"DIMENSION", 100, L"AcDbDimension", 2, L"*D1", 10,
                                     base, 70, 32, 0)},
    };
    for (const Case& k : cases) {
        ASSERT_EQ(acdbEntMake(k.list), RTNORM) << k.kind;
        acutRelRb(k.list);
        ads_name last;
        ASSERT_EQ(acdbEntLast(last), RTNORM);
        List got(acdbEntGet(last));
        ASSERT_NE(got.rb, nullptr);
        EXPECT_STREQ(Find(got.rb, 0)->resval.rstring, k.kind);
        EXPECT_EQ(Find(got.rb, 10)->resval.rpoint[1], 2) << k.kind;
    }
}

TEST(DatabaseResbuf, PolylineIsMadeFromHeaderVerticesAndEnd) {
    Working w;
    const double origin[3] = {0, 0, 0};
    const double points[3][3] = {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}};
    List header(acutBuildList(RTDXF0, L"POLYLINE", 8, L"0", 66, 1, 10, origin, 0));
    ASSERT_EQ(acdbEntMake(header.rb), RTNORM);
    for (const auto& p : points) {
        List vertex(acutBuildList(RTDXF0, L"VERTEX", 8, L"0", 10, p, 0));
        ASSERT_EQ(acdbEntMake(vertex.rb), RTNORM);
    }
    ads_name last;
    EXPECT_EQ(acdbEntLast(last), RTERROR);  // nothing is in the drawing before the end
    List end(acutBuildList(RTDXF0, L"SEQEND", 0));
    ASSERT_EQ(acdbEntMake(end.rb), RTNORM);
    ASSERT_EQ(acdbEntLast(last), RTNORM);
    AcDbObjectId id;
    ASSERT_EQ(acdbGetObjectId(id, last), Acad::eOk);
    AcDb2dPolyline* polyline = nullptr;
    ASSERT_EQ(acdbOpenObject(polyline, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(polyline->zunVertexIds().size(), 3u);
    EXPECT_FALSE(polyline->zunSequenceEnd().isNull());
    polyline->close();
    // Stepping through the drawing visits the vertices and the end marker.
    int32_t steps = 0;
    ads_name at, next;
    ads_name_set(last, at);
    while (acdbEntNext(at, next) == RTNORM) {
        ads_name_set(next, at);
        ++steps;
    }
    EXPECT_EQ(steps, 4);
}

TEST(DatabaseResbuf, EntModChangesWhatTheListGives) {
    Working w;
    const double centre[3] = {1, 1, 0};
    List make(acutBuildList(RTDXF0, L"CIRCLE", 10, centre, 40, 2.0, 0));
    ASSERT_EQ(acdbEntMake(make.rb), RTNORM);
    ads_name last;
    acdbEntLast(last);
    List data(acdbEntGet(last));
    resbuf* radius = const_cast<resbuf*>(Find(data.rb, 40));
    radius->resval.rreal = 7.5;
    ASSERT_EQ(acdbEntMod(data.rb), RTNORM);
    AcDbObjectId id;
    acdbGetObjectId(id, last);
    AcDbCircle* circle = nullptr;
    ASSERT_EQ(acdbOpenObject(circle, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(circle->radius(), 7.5);
    EXPECT_EQ(circle->center().x, 1);
    circle->close();
    // Deleting twice undeletes.
    EXPECT_EQ(acdbEntDel(last), RTNORM);
    EXPECT_EQ(acdbEntGet(last), nullptr);
    EXPECT_EQ(acdbEntDel(last), RTNORM);
    List again(acdbEntGet(last));
    EXPECT_NE(again.rb, nullptr);
    // A name that names nothing is refused, not followed.
    ads_name bogus = {0x1234, 0};
    EXPECT_EQ(acdbEntGet(bogus), nullptr);
    EXPECT_EQ(acdbEntDel(bogus), RTERROR);
}

TEST(DatabaseResbuf, SelectionFilters) {
    Working w;
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {20, 5, 0};
    List l1(acutBuildList(RTDXF0, L"LINE", 8, L"Walls", 10, a, 11, b, 0));
    List l2(acutBuildList(RTDXF0, L"LINE", 8, L"Doors", 10, b, 11, c, 62, 1, 0));
    List c1(acutBuildList(RTDXF0, L"CIRCLE", 8, L"Walls", 10, c, 40, 3.0, 0));
    ASSERT_EQ(acdbEntMake(l1.rb), RTNORM);
    ASSERT_EQ(acdbEntMake(l2.rb), RTNORM);
    ASSERT_EQ(acdbEntMake(c1.rb), RTNORM);
    {
        // The circle carries extended data.
        ads_name last;
        acdbEntLast(last);
        AcDbObjectId id;
        acdbGetObjectId(id, last);
        AcDbEntity* circle = nullptr;
        ASSERT_EQ(acdbOpenObject(circle, id, AcDb::kForWrite), Acad::eOk);
        List xdata(acutBuildList(1001, L"ACAD", 1000, L"tagged", 0));
        EXPECT_EQ(circle->setXData(xdata.rb), Acad::eOk);
        List unknownApp(acutBuildList(1001, L"NOT_REGISTERED", 1000, L"x", 0));
        EXPECT_EQ(circle->setXData(unknownApp.rb), Acad::eRegappIdNotFound);
        circle->close();
    }
    struct Case {
        const char* what;
        resbuf* filter;
        int32_t expected;
    } cases[] = {
        {"everything", nullptr, 3},
        {"by type", acutBuildList(RTDXF0, L"LINE", 0), 2},
        {"by layer wildcard, any case", acutBuildList(8, L"w*", 0), 2},
        {"two types", acutBuildList(RTDXF0, L"CIRCLE,LINE", 0), 3},
        {"colour by layer is 256", acutBuildList(62, 256, 0), 2},
        {"radius above 2", acutBuildList(-4, L">", 40, 2.0, 0), 1},
        {"or", acutBuildList(-4, L"<OR", 8, L"Doors", RTDXF0, L"CIRCLE", -4, L"OR>", 0), 2},
        {"not", acutBuildList(-4, L"<NOT", 8, L"Walls", -4, L"NOT>", 0), 1},
        {"point test", acutBuildList(-4, L">,*,*", 10, b, 0), 1},
        {"excluded layer", acutBuildList(8, L"~Walls", 0), 1},
        {"extended data of an application", acutBuildList(-3, 1001, L"ACAD", 0), 1},
    };
    for (const Case& k : cases) {
        AcDbObjectIdArray ids;
        ASSERT_EQ(zun::cad::SelectAll(&w.db, k.filter, ids), Acad::eOk) << k.what;
        EXPECT_EQ(ids.length(), k.expected) << k.what;
        acutRelRb(k.filter);
    }
    List open(acutBuildList(-4, L"<OR", 8, L"Doors", 0));
    AcDbObjectIdArray ids;
    EXPECT_EQ(zun::cad::SelectAll(&w.db, open.rb, ids), Acad::eInvalidInput);
}

TEST(DatabaseResbuf, SelectionSetsHoldNames) {
    Working w;
    const double p[3] = {1, 1, 0};
    List point(acutBuildList(RTDXF0, L"POINT", 10, p, 0));
    ASSERT_EQ(acdbEntMake(point.rb), RTNORM);
    ads_name entity, set, none = {0, 0};
    acdbEntLast(entity);
    ASSERT_EQ(acedSSAdd(entity, none, set), RTNORM);
    ads_name same;
    ASSERT_EQ(acedSSAdd(entity, set, same), RTNORM);  // no duplicate
    int32_t length = 0;
    ASSERT_EQ(acedSSLength(set, &length), RTNORM);
    EXPECT_EQ(length, 1);
    ads_name first;
    ASSERT_EQ(acedSSName(set, 0, first), RTNORM);
    EXPECT_TRUE(ads_name_equal(first, entity));
    EXPECT_EQ(acedSSMemb(entity, set), RTNORM);
    EXPECT_EQ(acedSSName(set, 1, first), RTERROR);
    EXPECT_EQ(acedSSDel(entity, set), RTNORM);
    EXPECT_EQ(acedSSFree(set), RTNORM);
    EXPECT_EQ(acedSSLength(set, &length), RTERROR);
}

TEST(DatabaseResbuf, UnitsAndCoordinateSystems) {
    Working w;
    double r = 0;
    ASSERT_EQ(acutCvUnit(1.0, L"Inch", L"Millimeter", &r), RTNORM);
    EXPECT_NEAR(r, 25.4, 1e-12);
    EXPECT_EQ(acutCvUnit(1.0, L"Inch", L"degree", &r), RTERROR);
    ASSERT_EQ(w.db.setUcs(AcGePoint3d(10, 0, 0), AcGeVector3d(0, 1, 0), AcGeVector3d(-1, 0, 0)),
              Acad::eOk);
    resbuf ucs{}, world{};
    ucs.restype = world.restype = RTSHORT;
    ucs.resval.rint = 1;
    world.resval.rint = 0;
    const ads_point inUcs = {1, 0, 0};
    ads_point out;
    ASSERT_EQ(acedTrans(inUcs, &ucs, &world, 0, out), RTNORM);
    EXPECT_NEAR(out[0], 10, 1e-12);
    EXPECT_NEAR(out[1], 1, 1e-12);
    ads_point back;
    ASSERT_EQ(acedTrans(out, &world, &ucs, 0, back), RTNORM);
    EXPECT_NEAR(back[0], 1, 1e-12);
    const ads_point a1 = {0, 0, 0}, a2 = {2, 2, 0}, b1 = {0, 2, 0}, b2 = {2, 0, 0}, far = {9, 9, 0};
    ads_point x;
    ASSERT_EQ(acdbInters(a1, a2, b1, b2, 1, x), RTNORM);
    EXPECT_NEAR(x[0], 1, 1e-12);
    EXPECT_EQ(acdbInters(a1, a2, b1, far, 1, x), RTNONE);
}

TEST(DatabaseResbuf, BlockIsDefinedBetweenBlockAndEndblk) {
    Working w;
    const double base[3] = {0, 0, 0}, tip[3] = {1, 0, 0}, at[3] = {5, 5, 0};
    List begin(acutBuildList(RTDXF0, L"BLOCK", 2, L"TICK", 10, base, 70, 0, 0));
    List line(acutBuildList(RTDXF0, L"LINE", 10, base, 11, tip, 0));
    List end(acutBuildList(RTDXF0, L"ENDBLK", 0));
    ASSERT_EQ(acdbEntMake(begin.rb), RTNORM);
    ASSERT_EQ(acdbEntMake(line.rb), RTNORM);
    ads_name last;
    EXPECT_EQ(acdbEntLast(last), RTERROR);  // the line went into the block
    ASSERT_EQ(acdbEntMake(end.rb), RTNORM);
    List block(acdbTblSearch(L"BLOCK", L"tick", 0));
    ASSERT_NE(block.rb, nullptr);
    EXPECT_NE(Find(block.rb, -2), nullptr);  // its first entity
    List insert(acutBuildList(RTDXF0, L"INSERT", 2, L"TICK", 10, at, 41, 3.0, 0));
    ASSERT_EQ(acdbEntMake(insert.rb), RTNORM);
    ASSERT_EQ(acdbEntLast(last), RTNORM);
    AcDbObjectId id;
    acdbGetObjectId(id, last);
    AcDbBlockReference* reference = nullptr;
    ASSERT_EQ(acdbOpenObject(reference, id, AcDb::kForRead), Acad::eOk);
    AcDbExtents extents;
    ASSERT_EQ(reference->getGeomExtents(extents), Acad::eOk);
    reference->close();
    EXPECT_NEAR(extents.maxPoint().x, 8, 1e-12);
    EXPECT_NEAR(extents.minPoint().x, 5, 1e-12);
}

TEST(DatabaseResbuf, ListAnglesAreRadians) {
    Working w;
    const double centre[3] = {0, 0, 0};
    const double quarter = 1.5707963267948966;
    List make(acutBuildList(RTDXF0, L"ARC", 10, centre, 40, 1.0, 50, quarter, 51, 2 * quarter, 0));
    ASSERT_EQ(acdbEntMake(make.rb), RTNORM);
    ads_name last;
    acdbEntLast(last);
    AcDbObjectId id;
    acdbGetObjectId(id, last);
    AcDbArc* arc = nullptr;
    ASSERT_EQ(acdbOpenObject(arc, id, AcDb::kForRead), Acad::eOk);
    EXPECT_NEAR(arc->startAngle(), quarter, 1e-12);
    EXPECT_NEAR(arc->endAngle(), 2 * quarter, 1e-12);
    arc->close();
    List got(acdbEntGet(last));
    EXPECT_NEAR(Find(got.rb, 50)->resval.rreal, quarter, 1e-12);
}
