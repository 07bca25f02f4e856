// Binds text recognition into the module: its command rows and its hooks (see
// recognition_bindings.cpp).
#pragma once

void BindRecognitionFeature();
