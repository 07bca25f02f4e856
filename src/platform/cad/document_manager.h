// Documents: the open drawings of the host, one of them current. Each document owns its
// database and its input point manager; the current one's database is the working database that
// commands act on. The document manager opens, makes and closes documents, switches the current
// one, counts the locks that commands take on a document, lets a module forbid switching for a
// while (document activation), types text into the command line for a transparent command, and
// tells its reactors about all of it. Opening or making a drawing sends modules the drawing-load
// message; closing one sends the drawing-unload message while it is still counted.
#pragma once

#include "platform/cad/editor_deliver.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/cad/database.h"
#include "platform/cad/input_point.h"

namespace AcAp {
enum DocLockMode : int32_t {
    kNone = 0x0,
    kAutoWrite = 0x1,
    kNotLocked = 0x2,
    kWrite = 0x4,
    kProtectedAutoWrite = 0x8,
    kRead = 0x10,
    kXWrite = 0x20,
};
}  // namespace AcAp

class AcApDocument {
public:
    // The format of the next save, after the drawing's version: DXF of that version (the codes
    // the host numbers its save formats by).
    enum SaveFormat : int32_t {
        kUnknown = -1,
        kR12_dxf = 1,
        kR13_dxf = 5,
        kR14_dxf = 9,
        k2000_dxf = 13,
        k2004_dxf = 25,
        k2007_dxf = 37,
        k2010_dxf = 49,
        k2013_dxf = 61,
        k2018_dxf = 65,
    };

    AcDbDatabase* database() const { return database_.get(); }
    // The file's path ("" until a new drawing is saved) and the name shown for the drawing.
    const ACHAR* fileName() const;
    const ACHAR* docTitle() const;
    SaveFormat formatForSave() const;
    // The lock mode of all commands' locks on the document.
    AcAp::DocLockMode lockMode(bool includeMyLocks = false) const;
    AcAp::DocLockMode myLockMode() const { return lockMode(); }
    bool isQuiescent() const;
    bool isReadOnly() const { return false; }
    AcEdInputPointManager* inputPointManager() { return &inputPoints_; }

    // Editor side.
    AcApDocument(std::unique_ptr<AcDbDatabase> database, std::wstring title);
    ~AcApDocument();
    AcApDocument(const AcApDocument&) = delete;
    AcApDocument& operator=(const AcApDocument&) = delete;
    std::vector<AcAp::DocLockMode>& Locks() { return locks_; }
    const AcGePoint3d& LastPoint() const { return lastPoint_; }  // user coordinates
    void SetLastPoint(const AcGePoint3d& point) { lastPoint_ = point; }
    bool Modified() const;

private:
    std::unique_ptr<AcDbDatabase> database_;
    mutable std::wstring title_;
    mutable std::wstring fileName_;
    AcEdInputPointManager inputPoints_;
    std::vector<AcAp::DocLockMode> locks_;
    AcGePoint3d lastPoint_;
};

class AcApDocManagerReactor {
public:
    virtual ~AcApDocManagerReactor() = default;
    virtual void documentCreateStarted(AcApDocument*) {}
    virtual void documentCreated(AcApDocument*) {}
    virtual void documentCreateCanceled(AcApDocument*) {}
    virtual void documentToBeDestroyed(AcApDocument*) {}
    virtual void documentDestroyed(const ACHAR* /*fileName*/) {}
    virtual void documentLockModeWillChange(AcApDocument*, AcAp::DocLockMode /*myCurrentMode*/,
                                            AcAp::DocLockMode /*myNewMode*/,
                                            AcAp::DocLockMode /*currentMode*/,
                                            const ACHAR* /*globalCommandName*/) {}
    virtual void documentLockModeChanged(AcApDocument*, AcAp::DocLockMode /*myPreviousMode*/,
                                         AcAp::DocLockMode /*myCurrentMode*/,
                                         AcAp::DocLockMode /*currentMode*/,
                                         const ACHAR* /*globalCommandName*/) {}
    virtual void documentBecameCurrent(AcApDocument*) {}
    virtual void documentToBeActivated(AcApDocument*) {}
    virtual void documentToBeDeactivated(AcApDocument*) {}
    virtual void documentActivationModified(bool /*activation*/) {}
    virtual void documentActivated(AcApDocument*) {}
};

class AcApDocumentIterator {
public:
    bool done() const { return index_ >= documents_.size(); }
    void step() { ++index_; }
    AcApDocument* document() const { return done() ? nullptr : documents_[index_]; }

    explicit AcApDocumentIterator(std::vector<AcApDocument*> documents)
        : documents_(std::move(documents)) {}

private:
    std::vector<AcApDocument*> documents_;
    std::size_t index_ = 0;
};

class AcApDocManager : public AcRxObject {
public:
    ZUN_DECLARE_MEMBERS(AcApDocManager)
    AcApDocument* curDocument() const { return current_; }
    AcApDocument* mdiActiveDocument() const { return current_; }
    int32_t documentCount() const { return static_cast<int32_t>(documents_.size()); }
    // The caller deletes the iterator.
    AcApDocumentIterator* newAcApDocumentIterator() const;
    AcApDocument* document(const AcDbDatabase* database) const;

    Acad::ErrorStatus lockDocument(AcApDocument* document, AcAp::DocLockMode mode = AcAp::kWrite,
                                   const ACHAR* globalCommandName = nullptr,
                                   const ACHAR* localCommandName = nullptr, bool prompt = true);
    Acad::ErrorStatus unlockDocument(AcApDocument* document);

    // Makes a document current; eInvalidInput for one not open here, eNotApplicable while
    // document activation is disabled.
    Acad::ErrorStatus setCurDocument(AcApDocument* document, AcAp::DocLockMode mode = AcAp::kNone,
                                     bool activate = false);
    Acad::ErrorStatus activateDocument(AcApDocument* document, bool passScript = false);
    bool isDocumentActivationEnabled() const { return activationEnabled_; }
    Acad::ErrorStatus disableDocumentActivation();
    Acad::ErrorStatus enableDocumentActivation();

    // Types text into the command line of the (current) document; it answers the next
    // questions, a blank or a line end ending each answer.
    Acad::ErrorStatus sendStringToExecute(AcApDocument* document, const ACHAR* text,
                                          bool activate = true, bool wrapUpInactiveDoc = false,
                                          bool echoString = true);

    // Opens a drawing, or makes a new one; the new document becomes current.
    Acad::ErrorStatus appContextNewDocument(const ACHAR* templateName);
    Acad::ErrorStatus appContextOpenDocument(const ACHAR* fileName);
    Acad::ErrorStatus closeDocument(AcApDocument* document);

    void addReactor(AcApDocManagerReactor* reactor);
    void removeReactor(AcApDocManagerReactor* reactor);
    bool hasReactor(const AcApDocManagerReactor* reactor) const;

    // Dialog resources are a matter of the module's own; nothing is kept.
    void pushResourceHandle(void*) {}
    void popResourceHandle() {}

    // Editor side ------------------------------------------------------------------------------
    // Opens a drawing; null with the reason (and the line of the file) in `error`.
    AcApDocument* Open(const std::wstring& path, std::string& error);
    AcApDocument* New();
    // Closes the document (sends the drawing-unload message first).
    void Close(AcApDocument* document);
    const std::vector<std::unique_ptr<AcApDocument>>& Documents() const { return documents_; }
    // Whether the pointer names an open document (it is not dereferenced).
    bool IsOpen(const AcApDocument* document) const;
    template <typename Notification>
    void Notify(Notification&& notification) {
        const std::vector<AcApDocManagerReactor*> snapshot = reactors_;
        for (AcApDocManagerReactor* reactor : snapshot)
            if (hasReactor(reactor)) zun::cad::Deliver([&] { notification(*reactor); });
    }

private:
    AcApDocument* Adopt(std::unique_ptr<AcDbDatabase> database, std::wstring title);
    void MakeCurrent(AcApDocument* document);
    std::vector<std::unique_ptr<AcApDocument>> documents_;
    AcApDocument* current_ = nullptr;
    std::vector<AcApDocManagerReactor*> reactors_;
    bool activationEnabled_ = true;
    int32_t newDrawings_ = 0;
};

AcApDocManager* acDocManagerPtr();
#define acDocManager (acDocManagerPtr())
// The current document, or null.
AcApDocument* curDoc();
