// Editor reactors: objects that modules add to the editor to hear of commands starting and
// ending, of saves, of drawings opened and closed, and of LISP calls. Notifications go to every
// reactor in the order of adding. A reactor may add or remove reactors (itself included) while it
// is notified; one removed before its turn is not called, one added is called from the next
// notification on. A notification may also start another one (a command run by a reactor), which
// is delivered at once.
#pragma once

#include "platform/cad/editor_deliver.h"

#include <cstdint>
#include <vector>

#include "platform/cad/database.h"

class AcApDocument;

class AcEditorReactor : public AcRxObject {
public:
    // Commands, by global name.
    virtual void commandWillStart(const ACHAR* /*commandName*/) {}
    virtual void commandEnded(const ACHAR* /*commandName*/) {}
    virtual void commandCancelled(const ACHAR* /*commandName*/) {}
    virtual void commandFailed(const ACHAR* /*commandName*/) {}
    // LISP expressions typed at the command line.
    virtual void lispWillStart(const ACHAR* /*firstLine*/) {}
    virtual void lispEnded() {}
    virtual void lispCancelled() {}
    // Saves: the drawing and the name of the file about to be written / written. A save that
    // fails gets abortSave instead of saveComplete.
    virtual void beginSave(AcDbDatabase*, const ACHAR* /*fileName*/) {}
    virtual void saveComplete(AcDbDatabase*, const ACHAR* /*fileName*/) {}
    virtual void abortSave(AcDbDatabase*) {}
    // Drawings read and closed.
    virtual void beginOpen(const ACHAR* /*fileName*/) {}
    virtual void endOpen(const ACHAR* /*fileName*/) {}
    virtual void databaseConstructed(AcDbDatabase*) {}
    virtual void beginClose(AcDbDatabase*) {}
    // Writing without saving (DXFOUT).
    virtual void beginDxfOut(AcDbDatabase*) {}
    virtual void dxfOutComplete(AcDbDatabase*) {}
    // System variables set through acedSetVar or SETVAR.
    virtual void sysVarWillChange(const ACHAR* /*name*/) {}
    virtual void sysVarChanged(const ACHAR* /*name*/, bool /*success*/) {}
    // The host is about to quit.
    virtual void beginQuit() {}
};

// The editor as the run-time system knows it ("AcEditor" in the system registry).
class AcEditor : public AcRxObject {
public:
    ZUN_DECLARE_MEMBERS(AcEditor)
    void addReactor(AcEditorReactor* reactor);
    void removeReactor(AcEditorReactor* reactor);
    bool hasReactor(const AcEditorReactor* reactor) const;

    // Delivers a notification to every reactor, safely against changes of the list.
    template <typename Notify>
    void notify(Notify&& notification) {
        ++depth_;
        const std::vector<AcEditorReactor*> snapshot = reactors_;
        for (AcEditorReactor* reactor : snapshot)
            if (hasReactor(reactor)) zun::cad::Deliver([&] { notification(*reactor); });
        --depth_;
    }

private:
    std::vector<AcEditorReactor*> reactors_;
    int32_t depth_ = 0;
};

AcEditor* acedEditorObject();
#define acedEditor (acedEditorObject())
