// The image-list dialog: a list of the drawing's images, one row of columns per image entity,
// from which the user chooses one. Answered through the console (see console.h):
//   image = N    selects row N (counted from 0)
//   accept       closes the dialog with the selected row (or none)
//   cancel       closes it without a choice
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zun::ui {

struct ImageListRow {
    std::vector<std::wstring> columns;
    std::int64_t itemData = 0;
};

struct ImageListChoice {
    bool chosen = false;        // a row was selected when the dialog was accepted
    std::int64_t itemData = 0;  // that row's item data
};

// Nothing when the dialog was cancelled.
std::optional<ImageListChoice> RunImageListDialog(const std::wstring& title,
                                                  const std::vector<ImageListRow>& rows);

}  // namespace zun::ui
