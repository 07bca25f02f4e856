// Everything the host's editor offers a module, in one include: output and files, questions,
// jigs, input points, commands (registered and run by code), editor and document reactors,
// documents, system variables, LISP functions, the progress meter and the module protocol. The
// drawing database comes with it (database.h).
#pragma once

#include "platform/cad/command_call.h"
#include "platform/cad/command_stack.h"
#include "platform/cad/database.h"
#include "platform/cad/document_manager.h"
#include "platform/cad/editor_output.h"
#include "platform/cad/editor_progress.h"
#include "platform/cad/editor_reactor.h"
#include "platform/cad/editor_sysvars.h"
#include "platform/cad/input_functions.h"
#include "platform/cad/input_point.h"
#include "platform/cad/jig.h"
#include "platform/cad/lisp_functions.h"
#include "platform/cad/module_loader.h"
