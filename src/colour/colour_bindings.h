// Binds the colour code into the module: the rows of its commands.
#pragma once

void BindColourFeature();
