// The stub of each row of the command table.
#pragma once

#include <cstdint>

#include "shell/command_table.h"

// The stub of row `row`, or null outside the table.
CommandHandler StubForRow(int32_t row);
