// Host commands run by code: a module hands a command and its answers to acedCommand (a list of
// typed values ended by 0 or RTNONE). The command runs at once, nested in whatever is running,
// its questions answered from the list in order: a text as typed
// ("" is Enter), numbers, points (user coordinates) and entities or selection sets (chosen by
// handle). When the list runs out while the command still asks, the command is cancelled.
#pragma once

#include "platform/cad/database.h"
#include "platform/cad/database_resbuf.h"

// RTNORM when the command ended (and for an empty list, which runs nothing), RTCAN when it was
// cancelled, RTERROR for a list that names no command or holds a value of an unknown type; an
// unknown command is reported on the command line and does not stop the job.
int acedCommand(int type, ...);
