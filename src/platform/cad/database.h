// The drawing database of the host: objects named by ids, opened and closed, owned by tables,
// dictionaries and blocks, watched by reactors, and read from and written to DXF.
//
// Map of the database headers (include this one, it includes the rest):
//   database.h            status codes (Acad::ErrorStatus, acadErrorStatusText), open modes and
//                         versions (AcDb::), handles and ids, run-time classes (AcRxClass,
//                         newBrxClass, deleteAcRxClass, acrxSysRegistry with "ClassDictionary"),
//                         AcDbObject, object / entity / database reactors, AcDbDatabase (tables,
//                         named objects dictionary, header variables, UCS, DXF in and out), the
//                         host application services (working database), acdbOpenObject and the
//                         closing pointer AcDbObjectPointer.
//   database_geometry.h   AcGePoint2d/3d, AcGeVector2d/3d, AcGeMatrix3d, AcDbExtents, AcArray,
//                         the object-coordinate helpers (arbitrary-axis rule).
//   database_tables.h     symbol tables and records: block (model and paper space), layer,
//                         linetype, text style, view, UCS, viewport, app id, dim style; AcCmColor;
//                         the table and block iterators.
//   database_dictionary.h AcDbDictionary, AcDbXrecord, AcDbSortentsTable (draw order).
//   database_entities.h   AcDbEntity and the entity kinds: line, circle, arc, ellipse, point,
//                         solid, lightweight / 2D / 3D polylines and vertices, spline, text,
//                         attribute definitions and attributes, mtext, block reference, hatch;
//                         transformBy, getTransformedCopy, getGeomExtents, explode, zunStrokes
//                         (the entity as polylines, for drawing it).
//   database_image.h      AcDbRasterImageDef, AcDbRasterImage, AcDbRasterImageDefReactor,
//                         AcDbRasterVariables, and the image probe that reads file headers.
//   database_resbuf.h     resbuf, ads_name, the RT codes, acutBuildList / acutRelRb,
//                         acdbEntMake / EntGet / EntMod / EntDel / EntLast / EntNext / EntUpd,
//                         acdbTblSearch / TblNext / TblObjName, acdbHandEnt, acdbGetAdsName /
//                         acdbGetObjectId, selection sets (acedSSAdd / SSLength / SSName /
//                         SSMemb / SSDel / SSFree), the filter and "select all" that acedSSGet
//                         uses (zun::cad::SelectAll, EntityMatchesFilter, MakeSelectionSet),
//                         acutAngle / acutPolar / acutDistance / acutCvUnit / acdbInters, and
//                         acedTrans (world, UCS, entity and normal systems).
//   database_dxf.h        the DXF group records, the DXF filers, ReadDxf / WriteDxfText with
//                         their errors (line numbers), the safe file replacement used by saves.
//
// System variables: the drawing's own (header) variables live in AcDbDatabase::getSysVar /
// setSysVar, keyed by name without the '$'. acedGetVar / acedSetVar belong to the editor, which
// keeps its own variables (CMDDIA, FILEDIA...) and hands the rest to the working database.
// Interactive selection (acedSSGet), the command line and documents are the editor's too.
//
// Lifetime rules: an object added to a database belongs to it; the caller only closes it. An
// object not (yet) in a database belongs to the caller, and close() on it deletes it. Ids stay
// valid for the life of their database; an erased object keeps its id and can be unerased.
// Every notification of a write-open (modified, modifiedGraphics, erased, objectClosed) fires when
// the object is closed, after it is closed, so reactors may open it (or anything) again; a
// reactor may remove itself or others while notified.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/cad/database_geometry.h"

using ACHAR = wchar_t;
using Adesk_Int16 = int16_t;
using Adesk_Int32 = int32_t;
using Adesk_UInt32 = uint32_t;
using Adesk_Boolean = bool;
namespace Adesk {
using Int8 = int8_t;
using Int16 = int16_t;
using Int32 = int32_t;
using Int64 = int64_t;
using UInt8 = uint8_t;
using UInt16 = uint16_t;
using UInt32 = uint32_t;
using UInt64 = uint64_t;
using Boolean = bool;
constexpr bool kTrue = true;
constexpr bool kFalse = false;
}  // namespace Adesk

namespace Acad {
enum ErrorStatus : int32_t {
    eOk = 0,
    eNotImplementedYet = 1,
    eNotApplicable = 2,
    eInvalidInput = 3,
    eAmbiguousInput = 4,
    eAmbiguousOutput = 5,
    eOutOfMemory = 6,
    eBufferTooSmall = 7,
    eInvalidOpenState = 8,
    eEntityInInactiveLayout = 9,
    eHandleExists = 10,
    eNullHandle = 11,
    eBrokenHandle = 12,
    eUnknownHandle = 13,
    eHandleInUse = 14,
    eNullObjectPointer = 15,
    eNullObjectId = 16,
    eNullBlockName = 17,
    eContainerNotEmpty = 18,
    eNullEntityPointer = 20,
    eIllegalEntityType = 21,
    eKeyNotFound = 22,
    eDuplicateKey = 23,
    eInvalidIndex = 24,
    eDuplicateIndex = 25,
    eAlreadyInDb = 26,
    eOutOfDisk = 27,
    eDeletedEntry = 28,
    eNegativeValueNotAllowed = 29,
    eInvalidExtents = 30,
    eInvalidAdsName = 31,
    eInvalidSymbolTableName = 32,
    eInvalidKey = 33,
    eWrongObjectType = 34,
    eWrongDatabase = 35,
    eObjectToBeDeleted = 36,
    eInvalidDwgVersion = 37,
    eAnonymousEntry = 38,
    eIllegalReplacement = 39,
    eEndOfObject = 40,
    eEndOfFile = 41,
    eIsReading = 42,
    eIsWriting = 43,
    eNotOpenForRead = 44,
    eNotOpenForWrite = 45,
    eNotThatKindOfClass = 46,
    eInvalidBlockName = 47,
    eMissingDxfField = 48,
    eDuplicateDxfField = 49,
    eInvalidDxfCode = 50,
    eInvalidResBuf = 51,
    eBadDxfSequence = 52,
    eFilerError = 53,
    eVertexAfterFace = 54,
    eInvalidFaceVertexIndex = 55,
    eInvalidMeshVertexIndex = 56,
    eOtherObjectsBusy = 57,
    eMustFirstAddBlockToDb = 58,
    eCannotNestBlockDefs = 59,
    eDwgRecoveredOK = 60,
    eDwgNotRecoverable = 61,
    eDxfPartiallyRead = 62,
    eDxfReadAborted = 63,
    eDxbPartiallyRead = 64,
    eDwgCRCDoesNotMatch = 65,
    eDwgSentinelDoesNotMatch = 66,
    eDwgObjectImproperlyRead = 67,
    eNoInputFiler = 68,
    eDwgNeedsAFullSave = 69,
    eDxbReadAborted = 70,
    eFileLockedByACAD = 71,
    eFileAccessErr = 72,
    eFileSystemErr = 73,
    eFileInternalErr = 74,
    eFileTooManyOpen = 75,
    eFileNotFound = 76,
    eDwkLockFileFound = 77,
    eWasErased = 78,
    ePermanentlyErased = 79,
    eWasOpenForRead = 80,
    eWasOpenForWrite = 81,
    eWasOpenForUndo = 82,
    eWasNotifying = 83,
    eWasOpenForNotify = 84,
    eOnLockedLayer = 85,
    eMustOpenThruOwner = 86,
    eSubentitiesStillOpen = 87,
    eAtMaxReaders = 88,
    eIsWriteProtected = 89,
    eIsXRefObject = 90,
    eNotAnEntity = 91,
    eHadMultipleReaders = 92,
    eDuplicateRecordName = 93,
    eXRefDependent = 94,
    eSelfReference = 95,
    eMissingSymbolTable = 96,
    eMissingSymbolTableRec = 97,
    eWasNotOpenForWrite = 98,
    eCloseWasNotifying = 99,
    eCloseModifyAborted = 100,
    eClosePartialFailure = 101,
    eCloseFailObjectDamaged = 102,
    eCannotBeErasedByCaller = 103,
    eCannotBeResurrected = 104,
    eWasNotErased = 105,
    eInsertAfter = 106,
    eFixedAllErrors = 107,
    eLeftErrorsUnfixed = 108,
    eUnrecoverableErrors = 109,
    eNoDatabase = 110,
    eXdataSizeExceeded = 111,
    eRegappIdNotFound = 112,
    eRepeatEntity = 113,
    eRecordNotInTable = 114,
    eIteratorDone = 115,
    eNullIterator = 116,
    eNotInBlock = 117,
    eOwnerNotInDatabase = 118,
    eOwnerNotOpenForRead = 119,
    eOwnerNotOpenForWrite = 120,
    eExplodeBeforeTransform = 121,
    eCannotScaleNonUniformly = 122,
    eNotInDatabase = 123,
    eNotCurrentDatabase = 124,
    eIsAnEntity = 125,
    eCannotChangeActiveViewport = 126,
    eNotInPaperspace = 127,
    eCommandWasInProgress = 128,
    eGeneralModelingFailure = 129,
    eOutOfRange = 130,
    eNonCoplanarGeometry = 131,
    eDegenerateGeometry = 132,
    eInvalidAxis = 133,
    eNoPlanarCurve = 144,
    eNotAnImage = 175,
    eInvalidLayer = 282,
    eImageNotLoaded = 286,
    eInvalidFileName = 309,
    eFileError = 1000,
    eNotHandled = 1001,
    eFileExists = 1002,
};
}  // namespace Acad

// The host's text for a status, such as "eKeyNotFound".
const ACHAR* acadErrorStatusText(Acad::ErrorStatus status);

namespace AcDb {
enum OpenMode : int32_t { kForRead = 0, kForWrite = 1, kForNotify = 2 };
enum AcDbDwgVersion : int32_t {
    kDHL_MC0_0 = 0,
    kDHL_1009 = 16,  // R12
    kDHL_1012 = 18,  // R13
    kDHL_1014 = 21,  // R14
    kDHL_1015 = 23,  // 2000
    kDHL_1018 = 25,  // 2004
    kDHL_1021 = 27,  // 2007
    kDHL_1024 = 29,  // 2010
    kDHL_1027 = 31,  // 2013
    kDHL_1032 = 33,  // 2018
    kDHL_CURRENT = kDHL_1032,
    kDHL_Newest = kDHL_1032,
};
enum MaintenanceReleaseVersion : int32_t { kMRelease0 = 0, kMReleaseCurrent = 0 };
enum Visibility : int32_t { kVisible = 0, kInvisible = 1 };
enum Planarity : int32_t { kNonPlanar = 0, kPlanar = 1, kLinear = 2 };
enum Poly2dType : int32_t {
    k2dSimplePoly = 0,
    k2dFitCurvePoly = 1,
    k2dQuadSplinePoly = 2,
    k2dCubicSplinePoly = 3
};
enum Poly3dType : int32_t { k3dSimplePoly = 0, k3dQuadSplinePoly = 1, k3dCubicSplinePoly = 2 };
enum Vertex2dType : int32_t {
    k2dVertex = 0,
    k2dSplineCtlVertex = 1,
    k2dSplineFitVertex = 2,
    k2dCurveFitVertex = 3
};
enum Vertex3dType : int32_t { k3dSimpleVertex = 0, k3dControlVertex = 1, k3dFitVertex = 2 };
enum TextHorzMode : int32_t {
    kTextLeft = 0,
    kTextCenter = 1,
    kTextRight = 2,
    kTextAlign = 3,
    kTextMid = 4,
    kTextFit = 5
};
enum TextVertMode : int32_t { kTextBase = 0, kTextBottom = 1, kTextVertMid = 2, kTextTop = 3 };
enum LineWeight : int32_t {
    kLnWt000 = 0,
    kLnWtByLayer = -1,
    kLnWtByBlock = -2,
    kLnWtByLwDefault = -3
};
enum DuplicateRecordCloning : int32_t {
    kDrcNotApplicable = 0,
    kDrcIgnore = 1,
    kDrcReplace = 2,
    kDrcXrefMangleName = 3,
    kDrcMangleName = 4,
    kDrcUnmangleName = 5
};
enum SaveType : int32_t { kDwg = 0, kDxf = 1 };
enum UnitsValue : int32_t {
    kUnitsUndefined = 0,
    kUnitsInches = 1,
    kUnitsFeet = 2,
    kUnitsMiles = 3,
    kUnitsMillimeters = 4,
    kUnitsCentimeters = 5,
    kUnitsMeters = 6,
    kUnitsKilometers = 7,
};
}  // namespace AcDb

class AcDbDatabase;
class AcDbObject;
class AcDbEntity;
class AcDbDictionary;
class AcDbBlockTable;
class AcDbLayerTable;
class AcDbLinetypeTable;
class AcDbTextStyleTable;
class AcDbViewTable;
class AcDbUCSTable;
class AcDbViewportTable;
class AcDbRegAppTable;
class AcDbDimStyleTable;
class AcDbSymbolTable;
class AcRxClass;
class AcDbDwgFiler;
class AcDbDxfFiler;
struct resbuf;

namespace zun::cad {
struct ObjectSlot;
class DxfRecord;
}  // namespace zun::cad

// An object's handle: a 64-bit number unique within its database, written in hex in DXF.
class AcDbHandle {
public:
    AcDbHandle() = default;
    AcDbHandle(uint64_t value) : value_(value) {}  // NOLINT: handles convert from numbers
    explicit AcDbHandle(const ACHAR* hex);
    bool isNull() const { return value_ == 0; }
    uint64_t value() const { return value_; }
    void getIntoAsciiBuffer(ACHAR* buffer, size_t length = 17) const;
    std::string hex() const;  // upper-case hex without leading zeros ("0" for null)
    bool operator==(const AcDbHandle&) const = default;

private:
    uint64_t value_ = 0;
};

// Names an object of a database. Copying is cheap; the slot it points at lives as long as its
// database, so an id never dangles while its database exists.
class AcDbObjectId {
public:
    AcDbObjectId() = default;
    explicit AcDbObjectId(zun::cad::ObjectSlot* slot) : slot_(slot) {}
    bool isNull() const { return slot_ == nullptr; }
    bool isValid() const { return slot_ != nullptr; }
    bool isErased() const;
    bool isEffectivelyErased() const { return isErased(); }
    AcDbHandle handle() const;
    AcDbDatabase* database() const;
    AcDbDatabase* originalDatabase() const { return database(); }
    const AcRxClass* objectClass() const;
    // Old-style ids are the address of the slot, as the entity names of result buffers carry it.
    int64_t asOldId() const { return reinterpret_cast<int64_t>(slot_); }
    AcDbObjectId& setFromOldId(int64_t oldId);
    zun::cad::ObjectSlot* slot() const { return slot_; }
    bool operator==(const AcDbObjectId&) const = default;
    bool operator<(const AcDbObjectId& o) const { return slot_ < o.slot_; }
    static const AcDbObjectId kNull;

private:
    zun::cad::ObjectSlot* slot_ = nullptr;
};
using AcDbObjectIdArray = AcArray<AcDbObjectId>;
using AcDbSoftPointerId = AcDbObjectId;
using AcDbHardPointerId = AcDbObjectId;
using AcDbSoftOwnershipId = AcDbObjectId;
using AcDbHardOwnershipId = AcDbObjectId;

template <>
struct std::hash<AcDbObjectId> {
    size_t operator()(const AcDbObjectId& id) const noexcept {
        return std::hash<const void*>()(id.slot());
    }
};

// ---------------------------------------------------------------------------------------------
// Run-time classes

class AcRxClass;
class AcRxObject {
public:
    virtual ~AcRxObject() = default;
    static AcRxClass* desc();
    virtual AcRxClass* isA() const { return desc(); }
    bool isKindOf(const AcRxClass* cls) const;
    static AcRxObject* cast(const AcRxObject* p) { return const_cast<AcRxObject*>(p); }
};

using AcRxPseudoConstructor = AcRxObject* (*)();
using AppNameChangeFuncPtr = void (*)(const AcRxClass*, ACHAR*&, int);

// A class known to the host by name: its parent, its DXF name and a factory. The database makes
// objects of a DXF record's kind through the class registered under that DXF name.
class AcRxClass : public AcRxObject {
public:
    AcRxClass(const ACHAR* name, AcRxClass* parent, const ACHAR* dxfName,
              AcRxPseudoConstructor factory, int32_t dwgVersion = 0, int32_t maintVersion = 0,
              int32_t proxyFlags = 0, const ACHAR* appName = L"");
    const ACHAR* name() const { return name_.c_str(); }
    const ACHAR* dxfName() const { return dxfName_.c_str(); }
    const ACHAR* appName() const { return appName_.c_str(); }
    AcRxClass* myParent() const { return parent_; }
    bool isDerivedFrom(const AcRxClass* other) const;
    AcRxObject* create() const { return factory_ ? factory_() : nullptr; }
    int32_t proxyFlags() const { return proxyFlags_; }
    int32_t dwgVersion() const { return dwgVersion_; }
    int32_t maintVersion() const { return maintVersion_; }
    // True for classes registered by a module (they are written in the DXF classes section).
    bool isCustom() const { return custom_; }
    void setCustom(bool custom) { custom_ = custom; }

private:
    std::wstring name_, dxfName_, appName_;
    AcRxClass* parent_;
    AcRxPseudoConstructor factory_;
    int32_t dwgVersion_, maintVersion_, proxyFlags_;
    bool custom_ = false;
};

// A name -> object dictionary of the run-time system (the system registry, the class dictionary).
// It does not own what it holds.
class AcRxDictionary : public AcRxObject {
public:
    AcRxObject* at(const ACHAR* key) const;
    AcRxObject* atPut(const ACHAR* key, AcRxObject* object);  // returns the one replaced
    AcRxObject* remove(const ACHAR* key);
    bool has(const ACHAR* key) const { return at(key) != nullptr; }
    uint32_t numEntries() const { return static_cast<uint32_t>(entries_.size()); }

private:
    std::unordered_map<std::wstring, AcRxObject*> entries_;
};

// The system registry; its entry "ClassDictionary" is the dictionary of every run-time class.
AcRxDictionary* acrxSysRegistry();
AcRxDictionary* acrxClassDictionary();
void acrxBuildClassHierarchy();
// Registers a module's class. The second factory makes a fresh object by class name; the host
// only records it. Returns null when the parent is unknown.
AcRxClass* newBrxClass(const ACHAR* className, const ACHAR* parentClassName, int32_t dwgVersion,
                       int32_t maintVersion, int32_t proxyFlags, AcRxPseudoConstructor factory,
                       AcRxObject* (*odFactory)(const ACHAR*), const ACHAR* dxfName,
                       const ACHAR* appName, AppNameChangeFuncPtr appNameChange = nullptr,
                       int32_t customFlags = 0);
void deleteAcRxClass(AcRxClass* cls);

// Declares the run-time class members of a database class.
#define ZUN_DECLARE_MEMBERS(CLASS)                                                         \
    static AcRxClass* desc();                                                              \
    AcRxClass* isA() const override {                                                      \
        return desc();                                                                     \
    }                                                                                      \
    static CLASS* cast(const AcRxObject* p) {                                              \
        return p && p->isKindOf(desc()) ? const_cast<CLASS*>(static_cast<const CLASS*>(p)) \
                                        : nullptr;                                         \
    }

// ---------------------------------------------------------------------------------------------
// Reactors

class AcDbObjectReactor : public AcRxObject {
public:
    virtual void cancelled(const AcDbObject*) {}
    virtual void copied(const AcDbObject*, const AcDbObject*) {}
    virtual void erased(const AcDbObject*, bool /*erasing*/ = true) {}
    virtual void goodbye(const AcDbObject*) {}
    virtual void openedForModify(const AcDbObject*) {}
    virtual void modified(const AcDbObject*) {}
    virtual void subObjModified(const AcDbObject*, const AcDbObject*) {}
    virtual void modifyUndone(const AcDbObject*) {}
    virtual void modifiedXData(const AcDbObject*) {}
    virtual void unappended(const AcDbObject*) {}
    virtual void reappended(const AcDbObject*) {}
    virtual void objectClosed(const AcDbObjectId) {}
};

class AcDbEntityReactor : public AcDbObjectReactor {
public:
    virtual void modifiedGraphics(const AcDbEntity*) {}
    virtual void dragCloneToBeDeleted(const AcDbEntity*, const AcDbEntity*) {}
};

class AcDbDatabaseReactor : public AcRxObject {
public:
    virtual void objectAppended(const AcDbDatabase*, const AcDbObject*) {}
    virtual void objectUnAppended(const AcDbDatabase*, const AcDbObject*) {}
    virtual void objectReAppended(const AcDbDatabase*, const AcDbObject*) {}
    virtual void objectOpenedForModify(const AcDbDatabase*, const AcDbObject*) {}
    virtual void objectModified(const AcDbDatabase*, const AcDbObject*) {}
    virtual void objectErased(const AcDbDatabase*, const AcDbObject*, bool /*erased*/ = true) {}
    virtual void headerSysVarWillChange(const AcDbDatabase*, const ACHAR* /*name*/) {}
    virtual void headerSysVarChanged(const AcDbDatabase*, const ACHAR* /*name*/, bool) {}
    virtual void goodbye(const AcDbDatabase*) {}
};

// ---------------------------------------------------------------------------------------------
// Objects

// The base of everything a database holds. An object is open (for read, several at once, or for
// write, once) between acdbOpenObject and close(); its setters need it open for write, or not in
// a database at all.
class AcDbObject : public AcRxObject {
public:
    ZUN_DECLARE_MEMBERS(AcDbObject)
    AcDbObject();
    ~AcDbObject() override;
    AcDbObject(const AcDbObject&) = delete;
    AcDbObject& operator=(const AcDbObject&) = delete;

    AcDbObjectId objectId() const;
    AcDbObjectId id() const { return objectId(); }
    AcDbHandle getDbHandle() const { return objectId().handle(); }
    void getAcDbHandle(AcDbHandle& h) const { h = getDbHandle(); }
    AcDbObjectId ownerId() const { return ownerId_; }
    virtual Acad::ErrorStatus setOwnerId(AcDbObjectId owner);
    AcDbDatabase* database() const;

    Acad::ErrorStatus close();
    Acad::ErrorStatus cancel() { return close(); }
    Acad::ErrorStatus upgradeOpen();
    Acad::ErrorStatus downgradeOpen();
    Acad::ErrorStatus erase(bool erasing = true);
    bool isErased() const;
    bool isReadEnabled() const;
    bool isWriteEnabled() const;
    bool isNotifyEnabled() const { return false; }
    bool isNewObject() const { return newObject_; }
    bool isModified() const { return modifiedSinceLoad_; }
    bool isModifiedGraphics() const { return graphicsChanged_; }
    bool isDatabaseResident() const { return slot_ != nullptr; }
    // True when the object may be changed: open for write or not in a database. Marks it
    // modified (so its close notifies and its DXF record is written afresh).
    bool assertWriteEnabled(bool recordGraphics = true);
    void assertReadEnabled() const {}
    void assertNotifyEnabled() const {}

    // Transient reactors: not owned, not saved.
    void addReactor(AcDbObjectReactor* reactor);
    void removeReactor(AcDbObjectReactor* reactor);
    // Persistent reactors: ids of objects whose notification overrides are called, saved with
    // the drawing.
    void addPersistentReactor(AcDbObjectId reactor);
    Acad::ErrorStatus removePersistentReactor(AcDbObjectId reactor);
    bool hasPersistentReactor(AcDbObjectId reactor) const;
    const AcDbObjectIdArray& getPersistentReactors() const { return persistentReactors_; }
    AcDbObjectIdArray* reactors() { return &persistentReactors_; }

    AcDbObjectId extensionDictionary() const { return extensionDictionary_; }
    Acad::ErrorStatus createExtensionDictionary();
    Acad::ErrorStatus releaseExtensionDictionary();

    // Extended data as a result-buffer chain (1001 application name, then its groups).
    resbuf* xData(const ACHAR* appName = nullptr) const;
    Acad::ErrorStatus setXData(const resbuf* xdata);

    // Notifications this object receives as a persistent reactor of another object.
    virtual void cancelled(const AcDbObject*) {}
    virtual void copied(const AcDbObject*, const AcDbObject*) {}
    virtual void erased(const AcDbObject*, bool /*erasing*/ = true) {}
    virtual void goodbye(const AcDbObject*) {}
    virtual void openedForModify(const AcDbObject*) {}
    virtual void modified(const AcDbObject*) {}
    virtual void modifiedGraphics(const AcDbEntity*) {}
    virtual void objectClosed(const AcDbObjectId) {}

    // Binary filing: the base writes nothing of its own but answers the filer's status.
    virtual Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer);
    virtual Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const;
    // DXF filing of the object's own data (after the common part of the record).
    virtual Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer);
    virtual Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const;
    // Asked when the drawing is written in an older version; answers eOk to keep the object.
    virtual Acad::ErrorStatus decomposeForSave(AcDb::AcDbDwgVersion ver, AcDbObject*& replaceObj,
                                               AcDbObjectId& replaceId, bool& exchangeXData);
    // The host's object made for a class name; the database makes a plain object.
    static AcRxObject* createOdObjectImp(const ACHAR* className);

    // Host internals ------------------------------------------------------------------------
    // The record read from the drawing, or null for an object made since it was read.
    const zun::cad::DxfRecord* zunSourceRecord() const { return source_.get(); }
    void zunSetSourceRecord(std::unique_ptr<zun::cad::DxfRecord> record);
    zun::cad::ObjectSlot* zunSlot() const { return slot_; }
    void zunAttach(zun::cad::ObjectSlot* slot) { slot_ = slot; }
    void zunSetOwnerRaw(AcDbObjectId owner) { ownerId_ = owner; }
    void zunSetExtensionDictionaryRaw(AcDbObjectId id) { extensionDictionary_ = id; }
    void zunMarkModified() { modifiedSinceLoad_ = true; }
    void zunClearModified() {
        modifiedSinceLoad_ = false;
        newObject_ = false;
    }
    const std::vector<AcDbObjectReactor*>& zunTransientReactors() const { return reactors_; }
    // Extended data kept as DXF groups (code >= 1000).
    const std::vector<std::pair<int16_t, std::string>>& zunXData() const { return xdata_; }
    std::vector<std::pair<int16_t, std::string>>& zunXDataForWrite() { return xdata_; }
    // Opening, as acdbOpenObject uses it.
    Acad::ErrorStatus zunOpen(AcDb::OpenMode mode);
    // Called when the object is about to be deleted by its database.
    void zunGoodbye();
    // Called once the object is in a database (its sub-objects follow it there).
    virtual void zunAppended() {}

private:
    void notifyClose(bool wasErasing, bool wasUnerasing, bool changed, bool graphics);
    zun::cad::ObjectSlot* slot_ = nullptr;
    AcDbObjectId ownerId_;
    AcDbObjectId extensionDictionary_;
    AcDbObjectIdArray persistentReactors_;
    std::vector<AcDbObjectReactor*> reactors_;
    std::vector<std::pair<int16_t, std::string>> xdata_;
    std::unique_ptr<zun::cad::DxfRecord> source_;
    int32_t readers_ = 0;
    bool writer_ = false;
    bool changedThisOpen_ = false;
    bool graphicsThisOpen_ = false;
    int8_t eraseThisOpen_ = 0;  // 1 erased, -1 unerased while open
    bool modifiedSinceLoad_ = true;
    bool newObject_ = true;
    bool graphicsChanged_ = false;
};

// ---------------------------------------------------------------------------------------------
// Opening objects

Acad::ErrorStatus acdbOpenObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                 bool openErased = false);
Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased = false);
Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& entity, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased = false);

// Opens an object of class T; eNotThatKindOfClass (and nothing open) when it is of another kind.
template <typename T>
Acad::ErrorStatus acdbOpenObject(T*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                 bool openErased = false) {
    object = nullptr;
    AcDbObject* base = nullptr;
    const Acad::ErrorStatus status = acdbOpenObject(base, id, mode, openErased);
    if (status != Acad::eOk) return status;
    object = T::cast(base);
    if (!object) {
        base->close();
        return Acad::eNotThatKindOfClass;
    }
    return Acad::eOk;
}

// Closes an open object when it goes out of scope.
template <typename T>
class AcDbObjectPointer {
public:
    AcDbObjectPointer() = default;
    AcDbObjectPointer(AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false) {
        status_ = acdbOpenObject(object_, id, mode, openErased);
    }
    ~AcDbObjectPointer() {
        if (object_) object_->close();
    }
    AcDbObjectPointer(const AcDbObjectPointer&) = delete;
    AcDbObjectPointer& operator=(const AcDbObjectPointer&) = delete;
    Acad::ErrorStatus open(AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false) {
        if (object_) object_->close();
        return status_ = acdbOpenObject(object_, id, mode, openErased);
    }
    Acad::ErrorStatus openStatus() const { return status_; }
    T* operator->() const { return object_; }
    T* object() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    Acad::ErrorStatus close() {
        Acad::ErrorStatus s = object_ ? object_->close() : Acad::eNullObjectPointer;
        object_ = nullptr;
        return s;
    }
    // Gives up the open object; the caller closes it.
    T* release() {
        T* p = object_;
        object_ = nullptr;
        return p;
    }

private:
    T* object_ = nullptr;
    Acad::ErrorStatus status_ = Acad::eNullObjectId;
};

// ---------------------------------------------------------------------------------------------
// The database

namespace zun::cad {
struct DatabaseState;
}

class AcDbDatabase : public AcRxObject {
public:
    ZUN_DECLARE_MEMBERS(AcDbDatabase)
    // With `buildDefaultDrawing`, a new empty drawing (layer 0, the standard tables, model and
    // paper space, the named objects dictionary); otherwise an empty shell for readDxfFile.
    explicit AcDbDatabase(bool buildDefaultDrawing = true, bool noDocument = false);
    ~AcDbDatabase() override;
    AcDbDatabase(const AcDbDatabase&) = delete;
    AcDbDatabase& operator=(const AcDbDatabase&) = delete;

    // Reading and writing DXF (see database_dxf.h for the error details).
    Acad::ErrorStatus readDxfFile(const ACHAR* fileName);
    // Writes the drawing through a safe replacement of the file; the old file stays as it was
    // when anything fails. The drawing is written in the version it was read in (a new drawing
    // in that of 2000), whatever `version` asks; `precision` is the number of significant
    // digits of values written afresh (16 or more: as many as a double needs).
    Acad::ErrorStatus dxfOut(const ACHAR* fileName, int32_t precision = 16,
                             AcDb::AcDbDwgVersion version = AcDb::kDHL_MC0_0);
    Acad::ErrorStatus saveAs(const ACHAR* fileName) { return dxfOut(fileName); }
    const ACHAR* fileName() const;  // the file read or last written, "" for a new drawing
    Acad::ErrorStatus getFilename(const ACHAR*& name) const {
        name = fileName();
        return Acad::eOk;
    }
    AcDb::AcDbDwgVersion originalFileVersion() const;
    AcDb::AcDbDwgVersion lastSavedAsVersion() const;

    // Adding objects. The database takes ownership; the object stays open for the caller.
    Acad::ErrorStatus addAcDbObject(AcDbObjectId& id, AcDbObject* object);
    Acad::ErrorStatus addAcDbObject(AcDbObject* object) {
        AcDbObjectId id;
        return addAcDbObject(id, object);
    }
    // The object of a handle, or eUnknownHandle.
    Acad::ErrorStatus getAcDbObjectId(AcDbObjectId& id, bool createIfNotFound,
                                      const AcDbHandle& handle, uint32_t reserved = 0);

    // Symbol tables.
    Acad::ErrorStatus getBlockTable(AcDbBlockTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getLayerTable(AcDbLayerTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getLinetypeTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getTextStyleTable(AcDbTextStyleTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getViewTable(AcDbViewTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getUCSTable(AcDbUCSTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getViewportTable(AcDbViewportTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getRegAppTable(AcDbRegAppTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getDimStyleTable(AcDbDimStyleTable*& table, AcDb::OpenMode mode);
    AcDbObjectId blockTableId() const;
    AcDbObjectId layerTableId() const;
    AcDbObjectId linetypeTableId() const;
    AcDbObjectId textStyleTableId() const;
    AcDbObjectId viewTableId() const;
    AcDbObjectId UCSTableId() const;
    AcDbObjectId viewportTableId() const;
    AcDbObjectId regAppTableId() const;
    AcDbObjectId dimStyleTableId() const;
    AcDbObjectId modelSpaceId() const;
    AcDbObjectId paperSpaceId() const;
    Acad::ErrorStatus getNamedObjectsDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode);
    AcDbObjectId namedObjectsDictionaryId() const;

    // Current settings (header variables).
    AcDbObjectId clayer() const;
    Acad::ErrorStatus setClayer(AcDbObjectId layer);
    AcDbObjectId celtype() const;
    AcDbObjectId textstyle() const;
    AcDbObjectId byLayerLinetype() const;
    AcDbObjectId byBlockLinetype() const;
    AcDbObjectId continuousLinetype() const;
    AcDbObjectId layerZero() const;
    double textsize() const;
    double elevation() const;
    double thickness() const;
    int16_t insunits() const;
    AcGePoint3d limmin() const;
    AcGePoint3d limmax() const;
    AcGePoint3d extmin() const;
    AcGePoint3d extmax() const;
    bool tilemode() const;
    AcGePoint3d ucsorg() const;
    AcGeVector3d ucsxdir() const;
    AcGeVector3d ucsydir() const;
    Acad::ErrorStatus setUcs(const AcGePoint3d& origin, const AcGeVector3d& xAxis,
                             const AcGeVector3d& yAxis);
    // The drawing's UCS as a matrix from UCS coordinates into world coordinates.
    AcGeMatrix3d ucsToWorld() const;
    // Recomputes EXTMIN / EXTMAX from the model-space entities.
    Acad::ErrorStatus updateExt(bool doBestJob = true);

    // Header variables by name without the '$' ("CLAYER", "INSUNITS"), as result buffers of the
    // variable's type (RTSHORT, RTREAL, RTSTR, RTPOINT / RT3DPOINT...). getSysVar allocates a
    // buffer that the caller frees with acutRelRb; eKeyNotFound for a name the drawing has no
    // header variable of. setSysVar keeps the variable's type, converting numbers, and refuses a
    // value of another kind with eInvalidInput.
    Acad::ErrorStatus getSysVar(const ACHAR* name, resbuf*& value) const;
    Acad::ErrorStatus setSysVar(const ACHAR* name, const resbuf* value);
    bool hasSysVar(const ACHAR* name) const;

    void addReactor(AcDbDatabaseReactor* reactor);
    void removeReactor(AcDbDatabaseReactor* reactor);

    // True when anything changed since the drawing was read or last written.
    bool isModified() const;
    void zunSetModified(bool modified);
    // The last entity appended to a block of this database (model or paper space), or null.
    AcDbObjectId zunLastEntity() const;
    zun::cad::DatabaseState& zunState() const { return *state_; }

private:
    std::unique_ptr<zun::cad::DatabaseState> state_;
};

// The host's services: the working database is the one commands act on.
class AcDbHostApplicationServices {
public:
    virtual ~AcDbHostApplicationServices() = default;
    AcDbDatabase* workingDatabase() const { return working_; }
    void setWorkingDatabase(AcDbDatabase* database) { working_ = database; }

private:
    AcDbDatabase* working_ = nullptr;
};
AcDbHostApplicationServices* acdbHostApplicationServices();
inline AcDbDatabase* acdbCurDwg() {
    return acdbHostApplicationServices()->workingDatabase();
}

// The rest of the interface, in the order the parts need each other.
#include "platform/cad/database_dxf.h"
// (after the groups)
#include "platform/cad/database_dictionary.h"
#include "platform/cad/database_tables.h"
// (after the tables)
#include "platform/cad/database_entities.h"
#include "platform/cad/database_image.h"
#include "platform/cad/database_resbuf.h"
