// The Saver class, its dictionary entry and the "lastsave" function.
#include "shell/saver.h"

#include "platform/cad/editor.h"
#include "shell/reactors.h"

namespace {

constexpr const wchar_t* kClassName = L"Saver";
constexpr const wchar_t* kDxfName = L"SAVER";
constexpr const wchar_t* kLastSaveName = L"lastsave";
constexpr int32_t kLastSaveCode = 0;
constexpr int32_t kLargestReturnedVersion = 32766;
// Class registration: drawing version, maintenance version, proxy flags.
constexpr int32_t kClassDwgVersion = 1;
constexpr int32_t kClassMaintVersion = 1;
constexpr int32_t kClassProxyFlags = 1024;

struct SaverState {
    AcRxClass* descriptor = nullptr;
};

SaverState& State() {
    static SaverState state;
    return state;
}

AcRxObject* MakeSaver() {
    return new Saver;
}

void RecordVersion(int32_t version) {
    if (SaveWatch* watch = TheSaveWatch()) watch->lastVersion = version;
}

// The working database's named-objects dictionary, open for write; null when there is none.
AcDbDictionary* OpenNamedObjectsForWrite() {
    AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
    if (!database) return nullptr;
    AcDbDictionary* dictionary = nullptr;
    if (database->getNamedObjectsDictionary(dictionary, AcDb::kForWrite) != Acad::eOk)
        return nullptr;
    return dictionary;
}

}  // namespace

AcRxClass* Saver::desc() {
    SaverState& s = State();
    if (!s.descriptor)
        s.descriptor = static_cast<AcRxClass*>(acrxClassDictionary()->at(kClassName));
    return s.descriptor;
}

Acad::ErrorStatus Saver::decomposeForSave(AcDb::AcDbDwgVersion version, AcDbObject*& replaceObj,
                                          AcDbObjectId&, bool&) {
    assertWriteEnabled();
    replaceObj = new Saver;
    RecordVersion(version);
    return Acad::eOk;
}

Acad::ErrorStatus Saver::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    const Acad::ErrorStatus status = AcDbObject::dwgOutFields(filer);
    if (status != Acad::eOk) return status;
    AcDb::AcDbDwgVersion version;
    AcDb::MaintenanceReleaseVersion maintenance;
    filer->dwgVersion(version, maintenance);
    RecordVersion(version);
    return filer->filerStatus();
}

Acad::ErrorStatus Saver::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    const Acad::ErrorStatus status = AcDbObject::dwgInFields(filer);
    if (status != Acad::eOk) return status;
    return filer->filerStatus();
}

void RegisterSaverClass() {
    SaverState& s = State();
    AcRxDictionary* classes = acrxClassDictionary();
    if (AcRxObject* known = classes->at(kClassName)) {
        if (s.descriptor == known) return;
        acrx_abort(L"Class mismatch");
    }
    s.descriptor =
        newBrxClass(kClassName, L"AcDbObject", kClassDwgVersion, kClassMaintVersion,
                    kClassProxyFlags, MakeSaver, AcDbObject::createOdObjectImp, kDxfName, L"\"\"");
    if (s.descriptor) classes->atPut(kClassName, s.descriptor);
    acrxBuildClassHierarchy();
}

void DeleteSaverClass() {
    SaverState& s = State();
    deleteAcRxClass(Saver::desc());
    s.descriptor = nullptr;
}

void RemoveSaverEntry() {
    AcDbDictionary* dictionary = OpenNamedObjectsForWrite();
    if (!dictionary) return;
    if (dictionary->has(kSaverKey)) {
        AcDbObject* entry = nullptr;
        if (dictionary->getAt(kSaverKey, entry, AcDb::kForWrite) == Acad::eOk && entry) {
            entry->erase();
            entry->close();
        }
        dictionary->remove(kSaverKey);
    }
    dictionary->close();
}

void PutSaverEntry() {
    if (acrxServiceIsRegistered(kSaverService)) RemoveSaverEntry();
    AcDbDictionary* dictionary = OpenNamedObjectsForWrite();
    if (!dictionary) return;
    auto* saver = new Saver;
    AcDbObjectId id;
    if (dictionary->setAt(kSaverKey, saver, id) == Acad::eOk)
        saver->close();
    else
        delete saver;
    dictionary->close();
}

int LastSaveFunction() {
    const SaveWatch* watch = TheSaveWatch();
    if (!watch) return 0;
    if (watch->lastVersion > kLargestReturnedVersion)
        acedRetNil();
    else
        acedRetInt(watch->lastVersion);
    return 0;
}

void DefineLastSave() {
    acedDefun(kLastSaveName, kLastSaveCode);
    acedRegFunc(LastSaveFunction, kLastSaveCode);
}
