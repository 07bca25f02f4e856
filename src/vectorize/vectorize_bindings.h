// Binds the vector clean-up commands into the module: the rows of its commands.
#pragma once

void BindVectorizeFeature();
