// The editor's reactor list; see editor_reactor.h.
#include "platform/cad/editor_reactor.h"

#include <algorithm>

AcRxClass* AcEditor::desc() {
    static AcRxClass cls(L"AcEditor", AcRxObject::desc(), L"", nullptr);
    return &cls;
}

void AcEditor::addReactor(AcEditorReactor* reactor) {
    if (reactor && !hasReactor(reactor)) reactors_.push_back(reactor);
}

void AcEditor::removeReactor(AcEditorReactor* reactor) {
    reactors_.erase(std::remove(reactors_.begin(), reactors_.end(), reactor), reactors_.end());
}

bool AcEditor::hasReactor(const AcEditorReactor* reactor) const {
    return std::find(reactors_.begin(), reactors_.end(), reactor) != reactors_.end();
}

AcEditor* acedEditorObject() {
    static AcEditor* editor = [] {
        static AcEditor object;
        acrxSysRegistry()->atPut(L"AcEditor", &object);
        return &object;
    }();
    return editor;
}
