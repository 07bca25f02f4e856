// The record of what the features hand the shell; see feature_hooks.h.
#include "shell/feature_hooks.h"

FeatureHooks& Hooks() {
    static FeatureHooks hooks;
    return hooks;
}
