// Binds the rasteriser into the module: the rows of its commands.
#pragma once

void BindRasterizeFeature();
