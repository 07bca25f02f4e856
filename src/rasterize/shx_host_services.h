// Connects the SHX font layer to the host: the support-path search, the command-line messages,
// the host's failure report, FONTALT and the prompt texts that number the special signs.
#pragma once

// Sets the hooks of ShxHost() to the host's services; called before a rasterisation run draws.
void UseHostForShxFonts();
