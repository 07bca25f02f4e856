// Binds the file code into the module: its command rows and its hooks (see files_bindings.cpp).
#pragma once

void BindFilesFeature();
