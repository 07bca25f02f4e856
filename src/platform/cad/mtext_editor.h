// The host's paragraph text editor, headless: the text is typed on the command line, one
// paragraph a line, and an empty line ends it. The first line shows the current text; an empty
// first answer keeps it when there is one. Cancelling leaves the text as it was.
#pragma once

#include "platform/cad/database.h"

// Non-zero when the user accepted a text (the MText, open for write, then holds it); 0 when
// the user cancelled or typed nothing for an empty MText.
int acedEditMTextInteractive(AcDbMText* mtext, bool useNewUI = false, bool allowTabs = false);
