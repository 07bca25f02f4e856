// Object ids, handles, run-time classes and the life of an object: opening, closing, erasing and
// the notifications that a close sends to the object's reactors.
//
// Notifications of a write-open are gathered while the object is open and sent once it is
// closed, so a reactor finds the object closed and may open it, or any other object, again. The
// reactor lists are copied before they are walked, and each reactor is checked to be still
// attached before it is called, so a reactor may remove itself (or another) while notified.
#include <algorithm>
#include <cwchar>
#include <unordered_set>

#include "platform/cad/database_internal.h"

namespace {

struct StatusName {
    Acad::ErrorStatus status;
    const ACHAR* name;
};

constexpr StatusName kStatusNames[] = {
    {Acad::eOk, L"eOk"},
    {Acad::eNotImplementedYet, L"eNotImplementedYet"},
    {Acad::eNotApplicable, L"eNotApplicable"},
    {Acad::eInvalidInput, L"eInvalidInput"},
    {Acad::eAmbiguousInput, L"eAmbiguousInput"},
    {Acad::eAmbiguousOutput, L"eAmbiguousOutput"},
    {Acad::eOutOfMemory, L"eOutOfMemory"},
    {Acad::eBufferTooSmall, L"eBufferTooSmall"},
    {Acad::eInvalidOpenState, L"eInvalidOpenState"},
    {Acad::eEntityInInactiveLayout, L"eEntityInInactiveLayout"},
    {Acad::eHandleExists, L"eHandleExists"},
    {Acad::eNullHandle, L"eNullHandle"},
    {Acad::eBrokenHandle, L"eBrokenHandle"},
    {Acad::eUnknownHandle, L"eUnknownHandle"},
    {Acad::eHandleInUse, L"eHandleInUse"},
    {Acad::eNullObjectPointer, L"eNullObjectPointer"},
    {Acad::eNullObjectId, L"eNullObjectId"},
    {Acad::eNullBlockName, L"eNullBlockName"},
    {Acad::eContainerNotEmpty, L"eContainerNotEmpty"},
    {Acad::eNullEntityPointer, L"eNullEntityPointer"},
    {Acad::eIllegalEntityType, L"eIllegalEntityType"},
    {Acad::eKeyNotFound, L"eKeyNotFound"},
    {Acad::eDuplicateKey, L"eDuplicateKey"},
    {Acad::eInvalidIndex, L"eInvalidIndex"},
    {Acad::eDuplicateIndex, L"eDuplicateIndex"},
    {Acad::eAlreadyInDb, L"eAlreadyInDb"},
    {Acad::eOutOfDisk, L"eOutOfDisk"},
    {Acad::eDeletedEntry, L"eDeletedEntry"},
    {Acad::eNegativeValueNotAllowed, L"eNegativeValueNotAllowed"},
    {Acad::eInvalidExtents, L"eInvalidExtents"},
    {Acad::eInvalidAdsName, L"eInvalidAdsName"},
    {Acad::eInvalidSymbolTableName, L"eInvalidSymbolTableName"},
    {Acad::eInvalidKey, L"eInvalidKey"},
    {Acad::eWrongObjectType, L"eWrongObjectType"},
    {Acad::eWrongDatabase, L"eWrongDatabase"},
    {Acad::eObjectToBeDeleted, L"eObjectToBeDeleted"},
    {Acad::eInvalidDwgVersion, L"eInvalidDwgVersion"},
    {Acad::eAnonymousEntry, L"eAnonymousEntry"},
    {Acad::eIllegalReplacement, L"eIllegalReplacement"},
    {Acad::eEndOfObject, L"eEndOfObject"},
    {Acad::eEndOfFile, L"eEndOfFile"},
    {Acad::eIsReading, L"eIsReading"},
    {Acad::eIsWriting, L"eIsWriting"},
    {Acad::eNotOpenForRead, L"eNotOpenForRead"},
    {Acad::eNotOpenForWrite, L"eNotOpenForWrite"},
    {Acad::eNotThatKindOfClass, L"eNotThatKindOfClass"},
    {Acad::eInvalidBlockName, L"eInvalidBlockName"},
    {Acad::eMissingDxfField, L"eMissingDxfField"},
    {Acad::eDuplicateDxfField, L"eDuplicateDxfField"},
    {Acad::eInvalidDxfCode, L"eInvalidDxfCode"},
    {Acad::eInvalidResBuf, L"eInvalidResBuf"},
    {Acad::eBadDxfSequence, L"eBadDxfSequence"},
    {Acad::eFilerError, L"eFilerError"},
    {Acad::eVertexAfterFace, L"eVertexAfterFace"},
    {Acad::eInvalidFaceVertexIndex, L"eInvalidFaceVertexIndex"},
    {Acad::eInvalidMeshVertexIndex, L"eInvalidMeshVertexIndex"},
    {Acad::eOtherObjectsBusy, L"eOtherObjectsBusy"},
    {Acad::eMustFirstAddBlockToDb, L"eMustFirstAddBlockToDb"},
    {Acad::eCannotNestBlockDefs, L"eCannotNestBlockDefs"},
    {Acad::eDwgRecoveredOK, L"eDwgRecoveredOK"},
    {Acad::eDwgNotRecoverable, L"eDwgNotRecoverable"},
    {Acad::eDxfPartiallyRead, L"eDxfPartiallyRead"},
    {Acad::eDxfReadAborted, L"eDxfReadAborted"},
    {Acad::eDxbPartiallyRead, L"eDxbPartiallyRead"},
    {Acad::eDwgCRCDoesNotMatch, L"eDwgCRCDoesNotMatch"},
    {Acad::eDwgSentinelDoesNotMatch, L"eDwgSentinelDoesNotMatch"},
    {Acad::eDwgObjectImproperlyRead, L"eDwgObjectImproperlyRead"},
    {Acad::eNoInputFiler, L"eNoInputFiler"},
    {Acad::eDwgNeedsAFullSave, L"eDwgNeedsAFullSave"},
    {Acad::eDxbReadAborted, L"eDxbReadAborted"},
    {Acad::eFileLockedByACAD, L"eFileLockedByACAD"},
    {Acad::eFileAccessErr, L"eFileAccessErr"},
    {Acad::eFileSystemErr, L"eFileSystemErr"},
    {Acad::eFileInternalErr, L"eFileInternalErr"},
    {Acad::eFileTooManyOpen, L"eFileTooManyOpen"},
    {Acad::eFileNotFound, L"eFileNotFound"},
    {Acad::eDwkLockFileFound, L"eDwkLockFileFound"},
    {Acad::eWasErased, L"eWasErased"},
    {Acad::ePermanentlyErased, L"ePermanentlyErased"},
    {Acad::eWasOpenForRead, L"eWasOpenForRead"},
    {Acad::eWasOpenForWrite, L"eWasOpenForWrite"},
    {Acad::eWasOpenForUndo, L"eWasOpenForUndo"},
    {Acad::eWasNotifying, L"eWasNotifying"},
    {Acad::eWasOpenForNotify, L"eWasOpenForNotify"},
    {Acad::eOnLockedLayer, L"eOnLockedLayer"},
    {Acad::eMustOpenThruOwner, L"eMustOpenThruOwner"},
    {Acad::eSubentitiesStillOpen, L"eSubentitiesStillOpen"},
    {Acad::eAtMaxReaders, L"eAtMaxReaders"},
    {Acad::eIsWriteProtected, L"eIsWriteProtected"},
    {Acad::eIsXRefObject, L"eIsXRefObject"},
    {Acad::eNotAnEntity, L"eNotAnEntity"},
    {Acad::eHadMultipleReaders, L"eHadMultipleReaders"},
    {Acad::eDuplicateRecordName, L"eDuplicateRecordName"},
    {Acad::eXRefDependent, L"eXRefDependent"},
    {Acad::eSelfReference, L"eSelfReference"},
    {Acad::eMissingSymbolTable, L"eMissingSymbolTable"},
    {Acad::eMissingSymbolTableRec, L"eMissingSymbolTableRec"},
    {Acad::eWasNotOpenForWrite, L"eWasNotOpenForWrite"},
    {Acad::eCloseWasNotifying, L"eCloseWasNotifying"},
    {Acad::eCloseModifyAborted, L"eCloseModifyAborted"},
    {Acad::eClosePartialFailure, L"eClosePartialFailure"},
    {Acad::eCloseFailObjectDamaged, L"eCloseFailObjectDamaged"},
    {Acad::eCannotBeErasedByCaller, L"eCannotBeErasedByCaller"},
    {Acad::eCannotBeResurrected, L"eCannotBeResurrected"},
    {Acad::eWasNotErased, L"eWasNotErased"},
    {Acad::eInsertAfter, L"eInsertAfter"},
    {Acad::eFixedAllErrors, L"eFixedAllErrors"},
    {Acad::eLeftErrorsUnfixed, L"eLeftErrorsUnfixed"},
    {Acad::eUnrecoverableErrors, L"eUnrecoverableErrors"},
    {Acad::eNoDatabase, L"eNoDatabase"},
    {Acad::eXdataSizeExceeded, L"eXdataSizeExceeded"},
    {Acad::eRegappIdNotFound, L"eRegappIdNotFound"},
    {Acad::eRepeatEntity, L"eRepeatEntity"},
    {Acad::eRecordNotInTable, L"eRecordNotInTable"},
    {Acad::eIteratorDone, L"eIteratorDone"},
    {Acad::eNullIterator, L"eNullIterator"},
    {Acad::eNotInBlock, L"eNotInBlock"},
    {Acad::eOwnerNotInDatabase, L"eOwnerNotInDatabase"},
    {Acad::eOwnerNotOpenForRead, L"eOwnerNotOpenForRead"},
    {Acad::eOwnerNotOpenForWrite, L"eOwnerNotOpenForWrite"},
    {Acad::eExplodeBeforeTransform, L"eExplodeBeforeTransform"},
    {Acad::eCannotScaleNonUniformly, L"eCannotScaleNonUniformly"},
    {Acad::eNotInDatabase, L"eNotInDatabase"},
    {Acad::eNotCurrentDatabase, L"eNotCurrentDatabase"},
    {Acad::eIsAnEntity, L"eIsAnEntity"},
    {Acad::eCannotChangeActiveViewport, L"eCannotChangeActiveViewport"},
    {Acad::eNotInPaperspace, L"eNotInPaperspace"},
    {Acad::eCommandWasInProgress, L"eCommandWasInProgress"},
    {Acad::eGeneralModelingFailure, L"eGeneralModelingFailure"},
    {Acad::eOutOfRange, L"eOutOfRange"},
    {Acad::eNonCoplanarGeometry, L"eNonCoplanarGeometry"},
    {Acad::eDegenerateGeometry, L"eDegenerateGeometry"},
    {Acad::eInvalidAxis, L"eInvalidAxis"},
    {Acad::eNoPlanarCurve, L"eNoPlanarCurve"},
    {Acad::eNotAnImage, L"eNotAnImage"},
    {Acad::eInvalidLayer, L"eInvalidLayer"},
    {Acad::eImageNotLoaded, L"eImageNotLoaded"},
    {Acad::eInvalidFileName, L"eInvalidFileName"},
    {Acad::eFileError, L"eFileError"},
    {Acad::eNotHandled, L"eNotHandled"},
    {Acad::eFileExists, L"eFileExists"},
};

// The run-time system: the registry and the class dictionary in it.
struct RuntimeState {
    AcRxDictionary registry;
    AcRxDictionary classes;
    std::vector<std::unique_ptr<AcRxClass>> moduleClasses;
    bool bound = false;
};

RuntimeState& Runtime() {
    static RuntimeState state;
    if (!state.bound) {
        state.bound = true;
        state.registry.atPut(L"ClassDictionary", &state.classes);
    }
    return state;
}

}  // namespace

const ACHAR* acadErrorStatusText(Acad::ErrorStatus status) {
    for (const StatusName& entry : kStatusNames) {
        if (entry.status == status) return entry.name;
    }
    return L"eUnknownError";
}

// ---------------------------------------------------------------------------------------------
// Handles and ids

AcDbHandle::AcDbHandle(const ACHAR* hex) {
    value_ = hex ? std::wcstoull(hex, nullptr, 16) : 0;
}

void AcDbHandle::getIntoAsciiBuffer(ACHAR* buffer, size_t length) const {
    if (!buffer || length == 0) return;
    std::swprintf(buffer, length, L"%llX", static_cast<unsigned long long>(value_));
}

std::string AcDbHandle::hex() const {
    return zun::cad::HandleHex(value_);
}

const AcDbObjectId AcDbObjectId::kNull;

bool AcDbObjectId::isErased() const {
    return slot_ && slot_->erased;
}
AcDbHandle AcDbObjectId::handle() const {
    return slot_ ? AcDbHandle(slot_->handle) : AcDbHandle();
}
AcDbDatabase* AcDbObjectId::database() const {
    return slot_ ? slot_->database : nullptr;
}
const AcRxClass* AcDbObjectId::objectClass() const {
    return slot_ && slot_->object ? slot_->object->isA() : nullptr;
}
AcDbObjectId& AcDbObjectId::setFromOldId(int64_t oldId) {
    slot_ = reinterpret_cast<zun::cad::ObjectSlot*>(oldId);
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Run-time classes

AcRxClass::AcRxClass(const ACHAR* name, AcRxClass* parent, const ACHAR* dxfName,
                     AcRxPseudoConstructor factory, int32_t dwgVersion, int32_t maintVersion,
                     int32_t proxyFlags, const ACHAR* appName)
    : name_(name ? name : L""),
      dxfName_(dxfName ? dxfName : L""),
      appName_(appName ? appName : L""),
      parent_(parent),
      factory_(factory),
      dwgVersion_(dwgVersion),
      maintVersion_(maintVersion),
      proxyFlags_(proxyFlags) {
    Runtime().classes.atPut(name_.c_str(), this);
}

bool AcRxClass::isDerivedFrom(const AcRxClass* other) const {
    for (const AcRxClass* c = this; c; c = c->parent_) {
        if (c == other) return true;
    }
    return false;
}

bool AcRxObject::isKindOf(const AcRxClass* cls) const {
    return isA()->isDerivedFrom(cls);
}

AcRxClass* AcRxObject::desc() {
    static AcRxClass cls(L"AcRxObject", nullptr, L"", nullptr);
    return &cls;
}

AcRxObject* AcRxDictionary::at(const ACHAR* key) const {
    if (!key) return nullptr;
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second;
}

AcRxObject* AcRxDictionary::atPut(const ACHAR* key, AcRxObject* object) {
    AcRxObject*& slot = entries_[key ? key : L""];
    AcRxObject* previous = slot;
    slot = object;
    return previous;
}

AcRxObject* AcRxDictionary::remove(const ACHAR* key) {
    if (!key) return nullptr;
    const auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    AcRxObject* previous = it->second;
    entries_.erase(it);
    return previous;
}

AcRxDictionary* acrxSysRegistry() {
    return &Runtime().registry;
}
AcRxDictionary* acrxClassDictionary() {
    return &Runtime().classes;
}
void acrxBuildClassHierarchy() {}

AcRxClass* newBrxClass(const ACHAR* className, const ACHAR* parentClassName, int32_t dwgVersion,
                       int32_t maintVersion, int32_t proxyFlags, AcRxPseudoConstructor factory,
                       AcRxObject* (*)(const ACHAR*), const ACHAR* dxfName, const ACHAR* appName,
                       AppNameChangeFuncPtr, int32_t) {
    // Classes of this host register themselves on first use; make sure the usual parents are
    // known before looking one up by name.
    AcDbEntity::desc();
    AcDbObject::desc();
    auto* parent = static_cast<AcRxClass*>(Runtime().classes.at(parentClassName));
    if (!parent || !className) return nullptr;
    auto cls = std::make_unique<AcRxClass>(className, parent, dxfName, factory, dwgVersion,
                                           maintVersion, proxyFlags, appName);
    cls->setCustom(true);
    AcRxClass* result = cls.get();
    Runtime().moduleClasses.push_back(std::move(cls));
    return result;
}

namespace {
std::unordered_set<const zun::cad::ObjectSlot*>& LiveSlots() {
    static std::unordered_set<const zun::cad::ObjectSlot*> slots;
    return slots;
}
}  // namespace

void zun::cad::RegisterSlot(const ObjectSlot* slot) {
    LiveSlots().insert(slot);
}
void zun::cad::ForgetSlot(const ObjectSlot* slot) {
    LiveSlots().erase(slot);
}
bool zun::cad::IsLiveSlot(const ObjectSlot* slot) {
    return slot && LiveSlots().count(slot) != 0;
}

const AcRxClass* zun::cad::FindCustomClass(const std::string& dxfName) {
    for (const auto& cls : Runtime().moduleClasses) {
        if (zun::cad::Narrow(cls->dxfName()) == dxfName) return cls.get();
    }
    return nullptr;
}

namespace {

// Objects of a class that goes away (its module is unloaded) are kept as objects the host does
// not understand: what they would write is kept, and their code is no longer needed.
void KeepObjectsOfClass(const AcRxClass* cls) {
    std::vector<zun::cad::ObjectSlot*> slots;
    for (const zun::cad::ObjectSlot* slot : LiveSlots()) {
        if (slot->object && slot->object->isA() == cls) {
            slots.push_back(const_cast<zun::cad::ObjectSlot*>(slot));
        }
    }
    for (zun::cad::ObjectSlot* slot : slots) {
        AcDbObject& old = *slot->object;
        AcDbDwgFiler dwg(slot->database ? slot->database->zunState().version : AcDb::kDHL_CURRENT,
                         false);
        old.dwgOutFields(&dwg);
        std::vector<zun::cad::DxfGroup> body;
        if (!dwg.values().empty()) body.push_back({100, zun::cad::Narrow(cls->name())});
        for (zun::cad::DxfGroup& g : dwg.values()) body.push_back(std::move(g));
        auto replacement = std::make_unique<zun::cad::UnknownObject>();
        replacement->setTypeName(zun::cad::Narrow(cls->dxfName()));
        AcDbDxfFiler filer(body.data(), body.data() + body.size(), AcDb::kDHL_CURRENT);
        replacement->dxfInFields(&filer);
        replacement->zunSetOwnerRaw(old.ownerId());
        replacement->zunSetExtensionDictionaryRaw(old.extensionDictionary());
        for (const AcDbObjectId& r : old.getPersistentReactors())
            replacement->reactors()->append(r);
        replacement->zunXDataForWrite() = old.zunXData();
        replacement->zunAttach(slot);
        replacement->zunMarkModified();
        old.zunGoodbye();
        slot->object = std::move(replacement);
    }
}

}  // namespace

void deleteAcRxClass(AcRxClass* cls) {
    if (!cls) return;
    KeepObjectsOfClass(cls);
    RuntimeState& runtime = Runtime();
    if (runtime.classes.at(cls->name()) == cls) runtime.classes.remove(cls->name());
    auto& owned = runtime.moduleClasses;
    owned.erase(
        std::remove_if(owned.begin(), owned.end(),
                       [cls](const std::unique_ptr<AcRxClass>& c) { return c.get() == cls; }),
        owned.end());
}

// ---------------------------------------------------------------------------------------------
// Objects

AcRxClass* AcDbObject::desc() {
    static AcRxClass cls(L"AcDbObject", AcRxObject::desc(), L"", nullptr);
    return &cls;
}

AcDbObject::AcDbObject() = default;

AcDbObject::~AcDbObject() {
    // Transient reactors hear of the object's end.
    const auto reactors = reactors_;
    for (AcDbObjectReactor* reactor : reactors) reactor->goodbye(this);
}

void AcDbObject::zunGoodbye() {
    const auto reactors = reactors_;
    reactors_.clear();
    for (AcDbObjectReactor* reactor : reactors) reactor->goodbye(this);
}

AcDbObjectId AcDbObject::objectId() const {
    return AcDbObjectId(slot_);
}
AcDbDatabase* AcDbObject::database() const {
    return slot_ ? slot_->database : nullptr;
}

Acad::ErrorStatus AcDbObject::setOwnerId(AcDbObjectId owner) {
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    ownerId_ = owner;
    return Acad::eOk;
}

bool AcDbObject::isErased() const {
    return slot_ && slot_->erased;
}
bool AcDbObject::isReadEnabled() const {
    return !slot_ || readers_ > 0 || writer_;
}
bool AcDbObject::isWriteEnabled() const {
    return !slot_ || writer_;
}

bool AcDbObject::assertWriteEnabled(bool recordGraphics) {
    if (slot_ && !writer_) return false;
    changedThisOpen_ = true;
    if (recordGraphics) graphicsThisOpen_ = true;
    modifiedSinceLoad_ = true;
    return true;
}

Acad::ErrorStatus AcDbObject::zunOpen(AcDb::OpenMode mode) {
    if (writer_) return Acad::eWasOpenForWrite;
    if (mode == AcDb::kForWrite) {
        if (readers_ > 0) return Acad::eWasOpenForRead;
        writer_ = true;
        changedThisOpen_ = graphicsThisOpen_ = false;
        eraseThisOpen_ = 0;
        const auto reactors = reactors_;
        for (AcDbObjectReactor* reactor : reactors) {
            if (std::find(reactors_.begin(), reactors_.end(), reactor) != reactors_.end()) {
                reactor->openedForModify(this);
            }
        }
        return Acad::eOk;
    }
    if (readers_ >= 256) return Acad::eAtMaxReaders;
    ++readers_;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::upgradeOpen() {
    if (!slot_) return Acad::eOk;
    if (writer_) return Acad::eWasOpenForWrite;
    if (readers_ != 1) return readers_ == 0 ? Acad::eNotOpenForRead : Acad::eHadMultipleReaders;
    readers_ = 0;
    return zunOpen(AcDb::kForWrite);
}

Acad::ErrorStatus AcDbObject::downgradeOpen() {
    if (!slot_) return Acad::eOk;
    if (!writer_) return Acad::eNotOpenForWrite;
    const Acad::ErrorStatus status = close();
    if (status != Acad::eOk) return status;
    return zunOpen(AcDb::kForRead);
}

Acad::ErrorStatus AcDbObject::erase(bool erasing) {
    if (!slot_) return Acad::eNotInDatabase;
    if (!writer_) return Acad::eNotOpenForWrite;
    if (slot_->erased == erasing) return erasing ? Acad::eWasErased : Acad::eWasNotErased;
    slot_->erased = erasing;
    eraseThisOpen_ = erasing ? 1 : -1;
    changedThisOpen_ = true;
    modifiedSinceLoad_ = true;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::close() {
    if (!slot_) {
        // An object that never went into a database is the caller's; closing it ends it.
        delete this;
        return Acad::eOk;
    }
    if (writer_) {
        writer_ = false;
        const bool erasing = eraseThisOpen_ == 1, unerasing = eraseThisOpen_ == -1;
        const bool changed = changedThisOpen_, graphics = graphicsThisOpen_;
        changedThisOpen_ = graphicsThisOpen_ = false;
        eraseThisOpen_ = 0;
        if (graphics) graphicsChanged_ = true;
        notifyClose(erasing, unerasing, changed, graphics);
        return Acad::eOk;
    }
    if (readers_ <= 0) return Acad::eNotOpenForRead;
    --readers_;
    return Acad::eOk;
}

void AcDbObject::notifyClose(bool erasing, bool unerasing, bool changed, bool graphics) {
    AcDbDatabase* db = database();
    zun::cad::DatabaseState* state = db ? &db->zunState() : nullptr;
    if (changed && state) state->modified = true;
    const AcDbObjectId self = objectId();
    // Reactors may end this object (erase and purge are not offered, so it stays); copy lists.
    const auto transients = reactors_;
    const auto attached = [this](AcDbObjectReactor* r) {
        return std::find(reactors_.begin(), reactors_.end(), r) != reactors_.end();
    };
    const AcDbObjectIdArray persistents = persistentReactors_;
    const auto eachPersistent = [&](auto&& call) {
        for (const AcDbObjectId& id : persistents) {
            if (!hasPersistentReactor(id) || !id.slot() || !id.slot()->object || id.isErased()) {
                continue;
            }
            call(*id.slot()->object);
        }
    };
    auto* entity = AcDbEntity::cast(this);
    if (erasing || unerasing) {
        for (AcDbObjectReactor* r : transients) {
            if (attached(r)) r->erased(this, erasing);
        }
        eachPersistent([&](AcDbObject& r) { r.erased(this, erasing); });
        if (state) state->NotifyErased(this, erasing);
    } else if (changed) {
        for (AcDbObjectReactor* r : transients) {
            if (attached(r)) r->modified(this);
        }
        eachPersistent([&](AcDbObject& r) { r.modified(this); });
        if (entity && graphics) {
            for (AcDbObjectReactor* r : transients) {
                if (!attached(r)) continue;
                if (auto* er = dynamic_cast<AcDbEntityReactor*>(r)) er->modifiedGraphics(entity);
            }
            eachPersistent([&](AcDbObject& r) { r.modifiedGraphics(entity); });
        }
        if (state) state->NotifyModified(this);
    }
    for (AcDbObjectReactor* r : transients) {
        if (attached(r)) r->objectClosed(self);
    }
    eachPersistent([&](AcDbObject& r) { r.objectClosed(self); });
}

void AcDbObject::addReactor(AcDbObjectReactor* reactor) {
    if (reactor && std::find(reactors_.begin(), reactors_.end(), reactor) == reactors_.end()) {
        reactors_.push_back(reactor);
    }
}

void AcDbObject::removeReactor(AcDbObjectReactor* reactor) {
    reactors_.erase(std::remove(reactors_.begin(), reactors_.end(), reactor), reactors_.end());
}

void AcDbObject::addPersistentReactor(AcDbObjectId reactor) {
    if (reactor.isNull() || persistentReactors_.contains(reactor)) return;
    if (!assertWriteEnabled(false)) return;
    persistentReactors_.append(reactor);
}

Acad::ErrorStatus AcDbObject::removePersistentReactor(AcDbObjectId reactor) {
    if (!persistentReactors_.contains(reactor)) return Acad::eKeyNotFound;
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    persistentReactors_.remove(reactor);
    return Acad::eOk;
}

bool AcDbObject::hasPersistentReactor(AcDbObjectId reactor) const {
    return persistentReactors_.contains(reactor);
}

Acad::ErrorStatus AcDbObject::createExtensionDictionary() {
    if (!extensionDictionary_.isNull() && !extensionDictionary_.isErased()) {
        return Acad::eAlreadyInDb;
    }
    AcDbDatabase* db = database();
    if (!db) return Acad::eNoDatabase;
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    auto* dictionary = new AcDbDictionary;
    dictionary->setHardOwnershipFlag(true);
    AcDbObjectId id;
    const Acad::ErrorStatus status = db->addAcDbObject(id, dictionary);
    if (status != Acad::eOk) {
        delete dictionary;
        return status;
    }
    dictionary->zunSetOwnerRaw(objectId());
    dictionary->addPersistentReactor(objectId());
    dictionary->close();
    extensionDictionary_ = id;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::releaseExtensionDictionary() {
    if (extensionDictionary_.isNull()) return Acad::eOk;
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    AcDbDictionary* dictionary = nullptr;
    if (acdbOpenObject(dictionary, extensionDictionary_, AcDb::kForWrite) == Acad::eOk) {
        if (dictionary->numEntries() > 0) {
            dictionary->close();
            return Acad::eContainerNotEmpty;
        }
        dictionary->erase();
        dictionary->close();
    }
    extensionDictionary_ = AcDbObjectId();
    return Acad::eOk;
}

void AcDbObject::zunSetSourceRecord(std::unique_ptr<zun::cad::DxfRecord> record) {
    source_ = std::move(record);
}

Acad::ErrorStatus AcDbObject::dwgInFields(AcDbDwgFiler* filer) {
    return filer ? filer->filerStatus() : Acad::eNoInputFiler;
}

Acad::ErrorStatus AcDbObject::dwgOutFields(AcDbDwgFiler* filer) const {
    return filer ? filer->filerStatus() : Acad::eNoInputFiler;
}

Acad::ErrorStatus AcDbObject::dxfInFields(AcDbDxfFiler* filer) {
    return filer ? filer->filerStatus() : Acad::eNoInputFiler;
}

Acad::ErrorStatus AcDbObject::dxfOutFields(AcDbDxfFiler* filer) const {
    return filer ? filer->filerStatus() : Acad::eNoInputFiler;
}

Acad::ErrorStatus AcDbObject::decomposeForSave(AcDb::AcDbDwgVersion, AcDbObject*& replaceObj,
                                               AcDbObjectId&, bool&) {
    replaceObj = nullptr;
    return Acad::eOk;
}

AcRxObject* AcDbObject::createOdObjectImp(const ACHAR* className) {
    const auto* cls = static_cast<AcRxClass*>(acrxClassDictionary()->at(className));
    return cls ? cls->create() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Opening

Acad::ErrorStatus acdbOpenObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                 bool openErased) {
    object = nullptr;
    zun::cad::ObjectSlot* slot = id.slot();
    if (!slot) return Acad::eNullObjectId;
    if (!slot->object) return Acad::eUnknownHandle;
    if (slot->erased && !openErased) return Acad::eWasErased;
    const Acad::ErrorStatus status =
        slot->object->zunOpen(mode == AcDb::kForNotify ? AcDb::kForRead : mode);
    if (status != Acad::eOk) return status;
    object = slot->object.get();
    return Acad::eOk;
}

Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased) {
    return acdbOpenObject(object, id, mode, openErased);
}

Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& entity, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased) {
    entity = nullptr;
    AcDbObject* object = nullptr;
    const Acad::ErrorStatus status = acdbOpenObject(object, id, mode, openErased);
    if (status != Acad::eOk) return status;
    entity = AcDbEntity::cast(object);
    if (!entity) {
        object->close();
        return Acad::eNotAnEntity;
    }
    return Acad::eOk;
}
