// Placeholders for the services of other features that the shell's dialogs call, until those
// features are built: each is a weak definition that the feature's own replaces at link time.
#include <cstdint>

#define ZUN_PENDING __attribute__((weak))
