// Placeholders for the services of other features that the shell's dialogs call, until those
// features are built: each is a weak definition that the feature's own replaces at link time.
#include <cstdint>

#define ZUN_PENDING __attribute__((weak))

// The text recognition's training dialog: nothing to train yet, so it is not shown.
ZUN_PENDING int32_t ShowTextTrainDialog(int32_t /*dialogFileId*/, int32_t* /*accepted*/,
                                        int32_t* orientationCount, int16_t** orientations,
                                        int32_t* characterCount, wchar_t*** characters) {
    if (orientations) *orientations = nullptr;
    if (characters) *characters = nullptr;
    if (orientationCount) *orientationCount = 0;
    if (characterCount) *characterCount = 0;
    return 0;
}
