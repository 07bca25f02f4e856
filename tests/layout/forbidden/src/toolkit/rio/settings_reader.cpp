// A toolkit file that reaches up into the host side.
#include "shell/settings.h"
#include "toolkit/kestrix/picture/tpicture.h"
