// Opening and closing objects, and the notifications a close sends to transient and persistent
// reactors: after the close, so that a reactor may open the object again, and safely when a
// reactor removes itself while it is notified.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cad/database.h"

namespace {

// A drawing with one line in model space; the line stays closed.
struct Drawing {
    AcDbDatabase db;
    AcDbObjectId line;
    Drawing() {
        acdbHostApplicationServices()->setWorkingDatabase(&db);
        AcDbBlockTableRecord* space = nullptr;
        EXPECT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        auto* entity = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
        EXPECT_EQ(space->appendAcDbEntity(line, entity), Acad::eOk);
        entity->close();
        space->close();
    }
};

// Records events and, on modified, reads the object back through a fresh open.
struct Recorder : AcDbEntityReactor {
    std::vector<std::string> events;
    double reopenedEndX = -1;
    bool removeSelf = false;
    void modified(const AcDbObject* object) override {
        events.push_back("modified");
        AcDbLine* line = nullptr;
        if (acdbOpenObject(line, object->objectId(), AcDb::kForRead) == Acad::eOk) {
            reopenedEndX = line->endPoint().x;
            line->close();
        }
        if (removeSelf) const_cast<AcDbObject*>(object)->removeReactor(this);
    }
    void modifiedGraphics(const AcDbEntity*) override { events.push_back("graphics"); }
    void erased(const AcDbObject*, bool erasing) override {
        events.push_back(erasing ? "erased" : "unerased");
    }
    void objectClosed(const AcDbObjectId) override { events.push_back("closed"); }
};

// A persistent reactor: an object of the database whose notifications are called.
struct Watcher : AcDbObject {
    static int modifiedCount;
    void modified(const AcDbObject*) override { ++modifiedCount; }
};
int Watcher::modifiedCount = 0;

}  // namespace

TEST(DatabaseObject, OpenModesExcludeEachOther) {
    Drawing d;
    AcDbEntity* reader1 = nullptr;
    AcDbEntity* reader2 = nullptr;
    AcDbEntity* writer = nullptr;
    ASSERT_EQ(acdbOpenObject(reader1, d.line, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(reader2, d.line, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(acdbOpenObject(writer, d.line, AcDb::kForWrite), Acad::eWasOpenForRead);
    reader2->close();
    EXPECT_EQ(reader1->upgradeOpen(), Acad::eOk);
    EXPECT_EQ(acdbOpenObject(reader2, d.line, AcDb::kForRead), Acad::eWasOpenForWrite);
    EXPECT_EQ(reader1->close(), Acad::eOk);
    // The wrong class is refused and leaves nothing open.
    AcDbCircle* circle = nullptr;
    EXPECT_EQ(acdbOpenObject(circle, d.line, AcDb::kForWrite), Acad::eNotThatKindOfClass);
    EXPECT_EQ(acdbOpenObject(writer, d.line, AcDb::kForWrite), Acad::eOk);
    // Setters need a write-open.
    writer->downgradeOpen();
    EXPECT_EQ(static_cast<AcDbLine*>(writer)->setEndPoint(AcGePoint3d(1, 1, 1)),
              Acad::eNotOpenForWrite);
    writer->close();
    EXPECT_EQ(acdbOpenObject(writer, AcDbObjectId(), AcDb::kForRead), Acad::eNullObjectId);
}

TEST(DatabaseObject, CloseNotifiesAfterTheObjectIsClosed) {
    Drawing d;
    Recorder recorder;
    AcDbLine* line = nullptr;
    ASSERT_EQ(acdbOpenObject(line, d.line, AcDb::kForWrite), Acad::eOk);
    line->addReactor(&recorder);
    line->setEndPoint(AcGePoint3d(20, 0, 0));
    EXPECT_TRUE(recorder.events.empty());  // nothing before the close
    line->close();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"modified", "graphics", "closed"}));
    EXPECT_EQ(recorder.reopenedEndX, 20);

    // Opening for write without a change tells only of the close.
    recorder.events.clear();
    ASSERT_EQ(acdbOpenObject(line, d.line, AcDb::kForWrite), Acad::eOk);
    line->close();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"closed"}));

    recorder.events.clear();
    ASSERT_EQ(acdbOpenObject(line, d.line, AcDb::kForWrite), Acad::eOk);
    line->erase();
    line->close();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"erased", "closed"}));
    EXPECT_EQ(acdbOpenObject(line, d.line, AcDb::kForRead), Acad::eWasErased);
    ASSERT_EQ(acdbOpenObject(line, d.line, AcDb::kForWrite, true), Acad::eOk);
    line->erase(false);
    line->close();
    EXPECT_EQ(recorder.events.back(), "closed");
    EXPECT_EQ(recorder.events[recorder.events.size() - 2], "unerased");
    ASSERT_EQ(acdbOpenObject(line, d.line, AcDb::kForWrite), Acad::eOk);
    line->removeReactor(&recorder);
    line->close();
}

TEST(DatabaseObject, ReactorMayRemoveItselfWhileNotified) {
    Drawing d;
    Recorder first, second;
    first.removeSelf = true;
    AcDbLine* line = nullptr;
    ASSERT_EQ(acdbOpenObject(line, d.line, AcDb::kForWrite), Acad::eOk);
    line->addReactor(&first);
    line->addReactor(&second);
    line->setStartPoint(AcGePoint3d(1, 0, 0));
    line->close();
    // The first hears modified only, then is gone; the second hears everything.
    EXPECT_EQ(first.events, (std::vector<std::string>{"modified"}));
    EXPECT_EQ(second.events, (std::vector<std::string>{"modified", "graphics", "closed"}));
    ASSERT_EQ(acdbOpenObject(line, d.line, AcDb::kForWrite), Acad::eOk);
    line->setStartPoint(AcGePoint3d(2, 0, 0));
    line->close();
    EXPECT_EQ(first.events.size(), 1u);
    ASSERT_EQ(acdbOpenObject(line, d.line, AcDb::kForWrite), Acad::eOk);
    line->removeReactor(&second);
    line->close();
}

TEST(DatabaseObject, PersistentReactorIsCalledThroughItsId) {
    Drawing d;
    Watcher::modifiedCount = 0;
    AcDbObjectId watcherId;
    auto* watcher = new Watcher;
    ASSERT_EQ(d.db.addAcDbObject(watcherId, watcher), Acad::eOk);
    watcher->close();
    AcDbLine* line = nullptr;
    ASSERT_EQ(acdbOpenObject(line, d.line, AcDb::kForWrite), Acad::eOk);
    line->addPersistentReactor(watcherId);
    line->setStartPoint(AcGePoint3d(3, 0, 0));
    line->close();
    EXPECT_EQ(Watcher::modifiedCount, 1);
    // An erased reactor object is no longer called.
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, watcherId, AcDb::kForWrite), Acad::eOk);
    object->erase();
    object->close();
    ASSERT_EQ(acdbOpenObject(line, d.line, AcDb::kForWrite), Acad::eOk);
    line->setStartPoint(AcGePoint3d(4, 0, 0));
    line->close();
    EXPECT_EQ(Watcher::modifiedCount, 1);
}

TEST(DatabaseObject, DatabaseReactorHearsAppendsAndHeaderChanges) {
    struct Listener : AcDbDatabaseReactor {
        int appended = 0, changed = 0;
        void objectAppended(const AcDbDatabase*, const AcDbObject*) override { ++appended; }
        void headerSysVarChanged(const AcDbDatabase*, const ACHAR*, bool) override { ++changed; }
    } listener;
    Drawing d;
    d.db.addReactor(&listener);
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, d.db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* point = new AcDbPoint(AcGePoint3d(1, 2, 3));
    space->appendAcDbEntity(point);
    point->close();
    space->close();
    resbuf value{};
    value.restype = RTREAL;
    value.resval.rreal = 5;
    EXPECT_EQ(d.db.setSysVar(L"TEXTSIZE", &value), Acad::eOk);
    d.db.removeReactor(&listener);
    EXPECT_EQ(listener.appended, 1);
    EXPECT_EQ(listener.changed, 1);
}
