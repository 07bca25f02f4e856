// The host's own commands, in the group "ZUN_HOST": only those the plug-in calls or watches and
// those a user needs to drive it.
//   NEW, OPEN, QSAVE, SAVE, SAVEAS, CLOSE, QUIT   drawings and their files (EXIT is QUIT; with
//                                                  FILEDIA 1 names come from the file dialog)
//   SWITCH                                         makes another open drawing current
//   SETVAR, UCS, LIMITS                            settings ('SETVAR and 'LIMITS transparently)
//   LINE, CIRCLE, ERASE, LIST                      a few entities to work with
//   EXPLODE                                        entities into their pieces (explode_command.h)
//   MOVE, SCALE, ROTATE, CHANGE, TRIM, EXTEND,     editing of entities (edit_commands.h), and the
//   FILLET, REDRAW, REGENALL                       object snap of OSMODE's end-point bit
//   HELP                                           the commands, and a command's help topic
//   DXFOUT                                         writes the drawing without saving it: no save
//                                                  events, so no module writes its files
// A save (QSAVE, SAVE, SAVEAS, and CLOSE or QUIT answered Yes) goes: the command starts, the
// modules get the save message, the editor reactors beginSave, the drawing is written, then
// saveComplete (or abortSave when writing failed, which also fails the command), then the
// command ends. File names are asked on the command line; a name without an extension gets
// ".dxf", and one in double quotes may hold anything.
#pragma once

#include <string>

#include "platform/cad/database.h"

class AcApDocument;

namespace zun::cad {

void RegisterHostCommands();
// Ends the session as QUIT does, leaving every changed drawing unsaved without asking: the end of
// a script. Modules see the drawings close and unload as they do after QUIT; what they ask then
// is cancelled.
void QuitDiscardingChanges();

// The drawing the host's commands work on; null when none is open.
AcDbDatabase* WorkingDatabase();
// A command that needs a drawing asks this first: false, and the command fails with a message,
// when none is open.
bool NeedDrawing();

// Saves a document under `path` with the save events; false (the command failed, the job
// stopped) when the file could not be written.
bool SaveDocument(AcApDocument* document, const std::wstring& path);
// Turns a typed file name into a path: quotes removed, ".dxf" added when there is no extension.
std::wstring DrawingPathFromAnswer(std::wstring_view answer);

}  // namespace zun::cad
