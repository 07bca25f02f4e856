// Documents and the document manager; see document_manager.h.
#include "platform/cad/document_manager.h"

#include <algorithm>
#include <filesystem>

#include "platform/cad/database_dxf.h"
#include "platform/cad/editor_core.h"
#include "platform/cad/editor_reactor.h"
#include "platform/cad/editor_text.h"
#include "platform/cad/module_loader.h"

namespace {

std::wstring TitleOfPath(const std::wstring& path) {
    const auto slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

AcApDocument::AcApDocument(std::unique_ptr<AcDbDatabase> database, std::wstring title)
    : database_(std::move(database)), title_(std::move(title)) {}

AcApDocument::~AcApDocument() = default;

const ACHAR* AcApDocument::fileName() const {
    fileName_ = database_ ? database_->fileName() : L"";
    return fileName_.c_str();
}

const ACHAR* AcApDocument::docTitle() const {
    const std::wstring path = fileName();
    if (!path.empty()) title_ = TitleOfPath(path);
    return title_.c_str();
}

AcApDocument::SaveFormat AcApDocument::formatForSave() const {
    if (!database_) return kUnknown;
    AcDb::AcDbDwgVersion version = database_->originalFileVersion();
    if (version == AcDb::kDHL_MC0_0) version = AcDb::kDHL_CURRENT;
    if (version <= AcDb::kDHL_1009) return kR12_dxf;
    if (version <= AcDb::kDHL_1012) return kR13_dxf;
    if (version <= AcDb::kDHL_1014) return kR14_dxf;
    if (version <= AcDb::kDHL_1015) return k2000_dxf;
    if (version <= AcDb::kDHL_1018) return k2004_dxf;
    if (version <= AcDb::kDHL_1021) return k2007_dxf;
    if (version <= AcDb::kDHL_1024) return k2010_dxf;
    if (version <= AcDb::kDHL_1027) return k2013_dxf;
    return k2018_dxf;
}

AcAp::DocLockMode AcApDocument::lockMode(bool) const {
    int32_t mode = 0;
    for (AcAp::DocLockMode lock : locks_) mode |= lock;
    return mode == 0 ? AcAp::kNotLocked : static_cast<AcAp::DocLockMode>(mode);
}

bool AcApDocument::isQuiescent() const {
    return !zun::cad::TheEditor().CommandActive();
}

bool AcApDocument::Modified() const {
    return database_ && database_->isModified();
}

AcRxClass* AcApDocManager::desc() {
    static AcRxClass cls(L"AcApDocManager", AcRxObject::desc(), L"", nullptr);
    return &cls;
}

AcApDocumentIterator* AcApDocManager::newAcApDocumentIterator() const {
    std::vector<AcApDocument*> documents;
    for (const auto& document : documents_) documents.push_back(document.get());
    return new AcApDocumentIterator(std::move(documents));
}

bool AcApDocManager::IsOpen(const AcApDocument* document) const {
    for (const auto& each : documents_)
        if (each.get() == document) return true;
    return false;
}

AcApDocument* AcApDocManager::document(const AcDbDatabase* database) const {
    for (const auto& document : documents_)
        if (document->database() == database) return document.get();
    return nullptr;
}

Acad::ErrorStatus AcApDocManager::lockDocument(AcApDocument* document, AcAp::DocLockMode mode,
                                               const ACHAR* globalCommandName, const ACHAR*, bool) {
    if (!IsOpen(document)) return Acad::eInvalidInput;
    const AcAp::DocLockMode before = document->lockMode();
    const ACHAR* name = globalCommandName ? globalCommandName : L"";
    Notify([&](AcApDocManagerReactor& r) {
        r.documentLockModeWillChange(document, before, mode, before, name);
    });
    document->Locks().push_back(mode);
    const AcAp::DocLockMode after = document->lockMode();
    Notify([&](AcApDocManagerReactor& r) {
        r.documentLockModeChanged(document, before, after, after, name);
    });
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::unlockDocument(AcApDocument* document) {
    if (!IsOpen(document)) return Acad::eInvalidInput;
    if (document->Locks().empty()) return Acad::eNotApplicable;
    const AcAp::DocLockMode before = document->lockMode();
    document->Locks().pop_back();
    const AcAp::DocLockMode after = document->lockMode();
    Notify([&](AcApDocManagerReactor& r) {
        r.documentLockModeChanged(document, before, after, after, L"");
    });
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::setCurDocument(AcApDocument* document, AcAp::DocLockMode mode,
                                                 bool) {
    if (!IsOpen(document)) return Acad::eInvalidInput;
    if (document == current_) return Acad::eOk;
    if (!activationEnabled_) return Acad::eNotApplicable;
    MakeCurrent(document);
    if (mode != AcAp::kNone) lockDocument(document, mode);
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::activateDocument(AcApDocument* document, bool) {
    return setCurDocument(document);
}

Acad::ErrorStatus AcApDocManager::disableDocumentActivation() {
    if (!activationEnabled_) return Acad::eOk;
    activationEnabled_ = false;
    Notify([](AcApDocManagerReactor& r) { r.documentActivationModified(false); });
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::enableDocumentActivation() {
    if (activationEnabled_) return Acad::eOk;
    activationEnabled_ = true;
    Notify([](AcApDocManagerReactor& r) { r.documentActivationModified(true); });
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::sendStringToExecute(AcApDocument* document, const ACHAR* text,
                                                      bool, bool, bool) {
    if (!text) return Acad::eInvalidInput;
    if (document && !IsOpen(document)) return Acad::eInvalidInput;
    zun::cad::TheEditor().Input().Type(zun::cad::Utf8FromWide(text));
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::appContextNewDocument(const ACHAR*) {
    return New() ? Acad::eOk : Acad::eNotApplicable;
}

Acad::ErrorStatus AcApDocManager::appContextOpenDocument(const ACHAR* fileName) {
    if (!fileName) return Acad::eInvalidInput;
    std::string error;
    if (Open(fileName, error)) return Acad::eOk;
    zun::cad::TheEditor().PrintLine(error);
    return Acad::eFileNotFound;
}

Acad::ErrorStatus AcApDocManager::closeDocument(AcApDocument* document) {
    if (!IsOpen(document)) return Acad::eInvalidInput;
    Close(document);
    return Acad::eOk;
}

void AcApDocManager::addReactor(AcApDocManagerReactor* reactor) {
    if (reactor && !hasReactor(reactor)) reactors_.push_back(reactor);
}

void AcApDocManager::removeReactor(AcApDocManagerReactor* reactor) {
    reactors_.erase(std::remove(reactors_.begin(), reactors_.end(), reactor), reactors_.end());
}

bool AcApDocManager::hasReactor(const AcApDocManagerReactor* reactor) const {
    return std::find(reactors_.begin(), reactors_.end(), reactor) != reactors_.end();
}

AcApDocument* AcApDocManager::Adopt(std::unique_ptr<AcDbDatabase> database, std::wstring title) {
    documents_.push_back(std::make_unique<AcApDocument>(std::move(database), std::move(title)));
    AcApDocument* document = documents_.back().get();
    Notify([&](AcApDocManagerReactor& r) { r.documentCreateStarted(document); });
    Notify([&](AcApDocManagerReactor& r) { r.documentCreated(document); });
    // What the modules do to set a drawing up as it opens is part of opening it, not a change
    // the user has to save.
    const bool modifiedBefore = document->database()->isModified();
    MakeCurrent(document);
    zun::cad::Modules().Broadcast(AcRx::kLoadDwgMsg);
    if (!modifiedBefore) document->database()->zunSetModified(false);
    return document;
}

AcApDocument* AcApDocManager::Open(const std::wstring& path, std::string& error) {
    acedEditor->notify([&](AcEditorReactor& r) { r.beginOpen(path.c_str()); });
    auto database = std::make_unique<AcDbDatabase>(false);
    const Acad::ErrorStatus status = database->readDxfFile(path.c_str());
    if (status != Acad::eOk) {
        const zun::cad::DxfReadError& why = zun::cad::LastReadError(*database);
        error = "cannot open " + zun::cad::Utf8FromWide(path) + ": " +
                (why.message.empty() ? zun::cad::Utf8FromWide(acadErrorStatusText(status))
                                     : why.message);
        return nullptr;
    }
    acedEditor->notify([&](AcEditorReactor& r) { r.databaseConstructed(database.get()); });
    AcApDocument* document = Adopt(std::move(database), TitleOfPath(path));
    acedEditor->notify([&](AcEditorReactor& r) { r.endOpen(path.c_str()); });
    return document;
}

AcApDocument* AcApDocManager::New() {
    auto database = std::make_unique<AcDbDatabase>(true);
    database->zunSetModified(false);  // a fresh drawing holds no change of the user's yet
    acedEditor->notify([&](AcEditorReactor& r) { r.databaseConstructed(database.get()); });
    return Adopt(std::move(database), L"Drawing" + std::to_wstring(++newDrawings_) + L".dxf");
}

void AcApDocManager::Close(AcApDocument* document) {
    if (!document) return;
    if (document != current_) MakeCurrent(document);
    acedEditor->notify([&](AcEditorReactor& r) { r.beginClose(document->database()); });
    zun::cad::Modules().Broadcast(AcRx::kUnloadDwgMsg);
    Notify([&](AcApDocManagerReactor& r) { r.documentToBeDestroyed(document); });
    const std::wstring fileName = document->fileName();
    const auto it =
        std::find_if(documents_.begin(), documents_.end(),
                     [&](const std::unique_ptr<AcApDocument>& d) { return d.get() == document; });
    std::unique_ptr<AcApDocument> closing = std::move(*it);
    documents_.erase(it);
    current_ = nullptr;
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    closing.reset();
    Notify([&](AcApDocManagerReactor& r) { r.documentDestroyed(fileName.c_str()); });
    if (!documents_.empty()) MakeCurrent(documents_.back().get());
}

void AcApDocManager::MakeCurrent(AcApDocument* document) {
    AcApDocument* previous = current_;
    if (previous == document) return;
    if (previous) Notify([&](AcApDocManagerReactor& r) { r.documentToBeDeactivated(previous); });
    Notify([&](AcApDocManagerReactor& r) { r.documentToBeActivated(document); });
    current_ = document;
    acdbHostApplicationServices()->setWorkingDatabase(document->database());
    Notify([&](AcApDocManagerReactor& r) { r.documentBecameCurrent(document); });
    Notify([&](AcApDocManagerReactor& r) { r.documentActivated(document); });
}

AcApDocManager* acDocManagerPtr() {
    // Never destroyed: drawings still open when the process ends are not torn down after the
    // run-time classes they need are gone.
    static AcApDocManager* manager = [] {
        auto* object = new AcApDocManager;
        acrxSysRegistry()->atPut(L"AcApDocManager", object);
        return object;
    }();
    return manager;
}

AcApDocument* curDoc() {
    return acDocManagerPtr()->curDocument();
}
