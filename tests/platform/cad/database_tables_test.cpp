// Symbol tables, blocks, dictionaries, header variables and draw order.
#include <gtest/gtest.h>

#include "platform/cad/database.h"

namespace {

AcDbObjectId Append(AcDbDatabase& db, AcDbEntity* entity) {
    AcDbBlockTableRecord* space = nullptr;
    EXPECT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(space->appendAcDbEntity(id, entity), Acad::eOk);
    entity->close();
    space->close();
    return id;
}

}  // namespace

TEST(DatabaseTables, AppendingOnMissingLayerCreatesItAndNamesIgnoreCase) {
    AcDbDatabase db;
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
    line->setLayer(L"Walls");
    Append(db, line);
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db.getLayerTable(layers, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(layers->has(L"WALLS"));
    EXPECT_TRUE(layers->has(L"walls"));
    EXPECT_FALSE(layers->has(L"Doors"));
    layers->close();
    // A duplicate name and a name with a separator are refused.
    ASSERT_EQ(db.getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    auto* twin = new AcDbLayerTableRecord;
    twin->setName(L"wALLS");
    EXPECT_EQ(layers->add(twin), Acad::eDuplicateRecordName);
    twin->setName(L"a<b");
    EXPECT_EQ(layers->add(twin), Acad::eInvalidSymbolTableName);
    delete twin;
    layers->close();
}

TEST(DatabaseTables, LastAndNextEntityFollowTheDrawingOrder) {
    AcDbDatabase db;
    acdbHostApplicationServices()->setWorkingDatabase(&db);
    const AcDbObjectId a = Append(db, new AcDbPoint(AcGePoint3d(1, 0, 0)));
    const AcDbObjectId b = Append(db, new AcDbPoint(AcGePoint3d(2, 0, 0)));
    const AcDbObjectId c = Append(db, new AcDbPoint(AcGePoint3d(3, 0, 0)));
    ads_name name, next;
    ASSERT_EQ(acdbEntLast(name), RTNORM);
    EXPECT_EQ(name[0], c.asOldId());
    ads_name none = {0, 0};
    ASSERT_EQ(acdbEntNext(none, next), RTNORM);
    EXPECT_EQ(next[0], a.asOldId());
    // An erased entity is stepped over.
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, b, AcDb::kForWrite), Acad::eOk);
    object->erase();
    object->close();
    ads_name_set(next, name);
    ASSERT_EQ(acdbEntNext(name, next), RTNORM);
    EXPECT_EQ(next[0], c.asOldId());
    ads_name_set(next, name);
    EXPECT_EQ(acdbEntNext(name, next), RTERROR);
}

TEST(DatabaseTables, DictionaryEntriesAndErasedObjects) {
    AcDbDatabase db;
    AcDbDictionary* nod = nullptr;
    ASSERT_EQ(db.getNamedObjectsDictionary(nod, AcDb::kForWrite), Acad::eOk);
    auto* inner = new AcDbDictionary;
    AcDbObjectId innerId;
    ASSERT_EQ(nod->setAt(L"ZUN_TEST", inner, innerId), Acad::eOk);
    inner->close();
    EXPECT_TRUE(nod->has(L"zun_test"));
    EXPECT_EQ(innerId.database(), &db);
    nod->close();
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, innerId, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(object->ownerId(), db.namedObjectsDictionaryId());
    object->erase();
    object->close();
    ASSERT_EQ(db.getNamedObjectsDictionary(nod, AcDb::kForRead), Acad::eOk);
    EXPECT_FALSE(nod->has(L"ZUN_TEST"));  // an erased entry is gone for lookups
    nod->close();
}

TEST(DatabaseTables, HeaderVariablesKeepTheirType) {
    AcDbDatabase db;
    resbuf* value = nullptr;
    ASSERT_EQ(db.getSysVar(L"INSUNITS", value), Acad::eOk);
    EXPECT_EQ(value->restype, RTSHORT);
    acutRelRb(value);
    resbuf real{};
    real.restype = RTREAL;
    real.resval.rreal = 6;
    EXPECT_EQ(db.setSysVar(L"INSUNITS", &real), Acad::eOk);  // a number converts
    EXPECT_EQ(db.insunits(), 6);
    resbuf text{};
    wchar_t word[] = L"six";
    text.restype = RTSTR;
    text.resval.rstring = word;
    EXPECT_EQ(db.setSysVar(L"INSUNITS", &text), Acad::eInvalidInput);
    EXPECT_EQ(db.getSysVar(L"NOSUCHVAR", value), Acad::eKeyNotFound);
    ASSERT_EQ(db.getSysVar(L"LIMMAX", value), Acad::eOk);
    EXPECT_EQ(value->restype, RTPOINT);
    EXPECT_EQ(value->resval.rpoint[0], 420);
    acutRelRb(value);
}

TEST(DatabaseTables, DrawOrderMovesAndKeepsTheRest) {
    AcDbDatabase db;
    const AcDbObjectId a = Append(db, new AcDbPoint(AcGePoint3d(1, 0, 0)));
    const AcDbObjectId b = Append(db, new AcDbPoint(AcGePoint3d(2, 0, 0)));
    const AcDbObjectId c = Append(db, new AcDbPoint(AcGePoint3d(3, 0, 0)));
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbSortentsTable* order = nullptr;
    EXPECT_EQ(space->getSortentsTable(order, AcDb::kForWrite, false), Acad::eKeyNotFound);
    ASSERT_EQ(space->getSortentsTable(order, AcDb::kForWrite, true), Acad::eOk);
    space->close();
    ASSERT_EQ(order->moveToTop({a}), Acad::eOk);
    AcDbObjectIdArray ids;
    order->getFullDrawOrder(ids);
    EXPECT_EQ(ids, (AcDbObjectIdArray{b, c, a}));
    ASSERT_EQ(order->setRelativeDrawOrder({a, b}), Acad::eOk);
    order->getFullDrawOrder(ids);
    EXPECT_EQ(ids, (AcDbObjectIdArray{a, c, b}));
    ASSERT_EQ(order->moveToBottom({b}), Acad::eOk);
    order->getFullDrawOrder(ids);
    EXPECT_EQ(ids, (AcDbObjectIdArray{b, a, c}));
    order->close();
    // A later entity is drawn last.
    const AcDbObjectId d = Append(db, new AcDbPoint(AcGePoint3d(4, 0, 0)));
    ASSERT_EQ(acdbOpenObject(
                  order,
                  [&] {
                      AcDbBlockTableRecord* s = nullptr;
                      acdbOpenObject(s, db.modelSpaceId(), AcDb::kForRead);
                      AcDbSortentsTable* t = nullptr;
                      s->getSortentsTable(t, AcDb::kForRead);
                      const AcDbObjectId id = t->objectId();
                      t->close();
                      s->close();
                      return id;
                  }(),
                  AcDb::kForRead),
              Acad::eOk);
    order->getFullDrawOrder(ids);
    EXPECT_EQ(ids, (AcDbObjectIdArray{b, a, c, d}));
    order->close();
}

TEST(DatabaseTables, DrawOrderMovesEntitiesJustAboveOrBelowATarget) {
    AcDbDatabase db;
    AcDbObjectId a, b, c, d;
    for (AcDbObjectId* id : {&a, &b, &c, &d}) *id = Append(db, new AcDbPoint(AcGePoint3d()));
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbSortentsTable* order = nullptr;
    ASSERT_EQ(space->getSortentsTable(order, AcDb::kForWrite, true), Acad::eOk);
    space->close();
    AcDbObjectIdArray ids;
    // Above: drawn right after the target; below: right before it, the moved ones keeping their
    // own draw order whatever the order of the list.
    ASSERT_EQ(order->moveAbove({a}, c), Acad::eOk);
    order->getFullDrawOrder(ids);
    EXPECT_EQ(ids, (AcDbObjectIdArray{b, c, a, d}));
    ASSERT_EQ(order->moveBelow({d, b}, c), Acad::eOk);
    order->getFullDrawOrder(ids);
    EXPECT_EQ(ids, (AcDbObjectIdArray{b, d, c, a}));
    ASSERT_EQ(order->moveAbove({b, d}, a), Acad::eOk);
    order->getFullDrawOrder(ids);
    EXPECT_EQ(ids, (AcDbObjectIdArray{c, a, b, d}));
    // A target among the moved ones is refused and changes nothing.
    EXPECT_EQ(order->moveBelow({a, b}, b), Acad::eInvalidInput);
    EXPECT_EQ(order->moveAbove({a}, AcDbObjectId()), Acad::eInvalidInput);
    order->getFullDrawOrder(ids);
    EXPECT_EQ(ids, (AcDbObjectIdArray{c, a, b, d}));
    order->close();
}
