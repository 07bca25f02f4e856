// Transactions: each remembers how many object slots the working database held when it started;
// an abort erases the objects in the slots made after that (they are new objects: slots are
// never reused).
#include "platform/cad/transaction_manager.h"

#include "platform/cad/database_internal.h"

Acad::ErrorStatus AcTransactionManager::startTransaction() {
    AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
    if (!database) return Acad::eNoDatabase;
    open_.push_back({database, database->zunState().slots.size()});
    return Acad::eOk;
}

Acad::ErrorStatus AcTransactionManager::endTransaction() {
    if (open_.empty()) return Acad::eNotApplicable;
    open_.pop_back();
    return Acad::eOk;
}

Acad::ErrorStatus AcTransactionManager::abortTransaction() {
    if (open_.empty()) return Acad::eNotApplicable;
    const Mark mark = open_.back();
    open_.pop_back();
    auto& slots = mark.database->zunState().slots;
    for (size_t i = mark.slots; i < slots.size(); ++i) {
        AcDbObjectId id(&slots[i]);
        if (!slots[i].object || id.isErased()) continue;
        AcDbObject* object = nullptr;
        if (acdbOpenObject(object, id, AcDb::kForWrite) != Acad::eOk) continue;
        object->erase();
        object->close();
    }
    return Acad::eOk;
}

AcTransactionManager* acTransactionManagerPtr() {
    static AcTransactionManager manager;
    return &manager;
}
