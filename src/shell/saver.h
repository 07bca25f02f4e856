// The Saver object and "lastsave": while the host writes a drawing, the named-objects dictionary
// holds a Saver under "SAVER"; when the host asks it to write itself (or to stand in for itself
// in an older format) it learns the drawing-format version being written and records it in the
// editor reactor, and the LISP function "lastsave" returns it.
#pragma once

#include <cstdint>

#include "platform/cad/database.h"

class Saver : public AcDbObject {
public:
    static AcRxClass* desc();
    AcRxClass* isA() const override { return desc(); }
    static Saver* cast(const AcRxObject* p) {
        return p && p->isKindOf(desc()) ? const_cast<Saver*>(static_cast<const Saver*>(p))
                                        : nullptr;
    }

    Acad::ErrorStatus decomposeForSave(AcDb::AcDbDwgVersion version, AcDbObject*& replaceObj,
                                       AcDbObjectId& replaceId, bool& exchangeXData) override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
};

inline constexpr const wchar_t* kSaverKey = L"SAVER";
inline constexpr const wchar_t* kSaverService = L"SAVER";

// Registers the class (aborting the host on a clash with another module's class of that name).
void RegisterSaverClass();
void DeleteSaverClass();
// Puts a fresh Saver into the working drawing's named-objects dictionary / erases the entry.
void PutSaverEntry();
void RemoveSaverEntry();
// Defines "lastsave" and registers its handler.
void DefineLastSave();
// The handler of "lastsave".
int LastSaveFunction();
