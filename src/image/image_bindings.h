// Binds the image code into the module: its command rows and its hooks (see image_bindings.cpp).
#pragma once

void BindImageFeature();
