// A shell file that reaches up into a feature for a command's body.
#include "image/raster_commands.h"
#include "shell/command_table.h"
