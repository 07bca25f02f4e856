// The dialogs before a training pass: "textTrain" chooses whether only some characters and
// orientations are reviewed, and its two sub-dialogs edit those lists. The lists, the two
// filter flags and the dialogs' places live for the load of the module.
#include <algorithm>
#include <cmath>
#include <cwchar>

#include "platform/cad/host_extras_shell_b.h"
#include "platform/os/format.h"
#include "platform/ui/dcl.h"
#include "recognition/recognition_frontend.h"
#include "shell/prompt_table.h"
#include "support/qovadlg_prompts.h"

namespace zun::recognition::frontend {

namespace {

constexpr int kEditLimit = 32;
constexpr int kIndexLimit = 16;
constexpr int kAccepted = 1;
constexpr int32_t kFullTurn = 360;

// The module's dialog file, as the launcher gave it.
int32_t& TrainingDialogFileId() {
    static int32_t id = -1;
    return id;
}

// One of the two list editors: its tiles, its list and its capacity.
struct ListEditor {
    const wchar_t* dialogName;
    const wchar_t* failureName;
    const wchar_t* listKey;
    const wchar_t* editKey;
    const wchar_t* addKey;
    const wchar_t* deleteKey;
    const wchar_t* deleteAllKey;
    std::vector<std::wstring>* entries;
    size_t capacity;
    bool numeric;  // orientations are rewritten as "%3.2f"
    DialogPlace* place;
};

ListEditor*& OpenEditor() {
    static ListEditor* editor = nullptr;
    return editor;
}

void FillList(ads_hdlg dialog, const wchar_t* key, const std::vector<std::wstring>& entries) {
    ads_start_list(dialog, key, zun::ui::LIST_NEW, 0);
    for (const std::wstring& e : entries) {
        if (e.empty()) break;
        ads_add_list(e.c_str());
    }
    ads_end_list();
}

void EnableDeletes(ads_hdlg dialog, const ListEditor& editor) {
    const short mode = editor.entries->empty() ? zun::ui::MODE_DISABLE : zun::ui::MODE_ENABLE;
    ads_mode_tile(dialog, editor.deleteKey, mode);
    ads_mode_tile(dialog, editor.deleteAllKey, mode);
}

void Refresh(ads_hdlg dialog, const ListEditor& editor) {
    EnableDeletes(dialog, editor);
    FillList(dialog, editor.listKey, *editor.entries);
    ads_mode_tile(dialog, editor.editKey, zun::ui::MODE_SETFOCUS);
}

void OnAdd(ads_callback_packet* packet) {
    ListEditor& editor = *OpenEditor();
    wchar_t text[kEditLimit + 1] = {};
    ads_get_tile(packet->dialog, editor.editKey, text, kEditLimit + 1);
    std::wstring entry = text;
    if (entry.empty()) return;
    if (editor.numeric) entry = zun::os::Format(L"%3.2f", std::wcstod(text, nullptr));
    ads_set_tile(packet->dialog, editor.editKey, L"");
    entry = entry.substr(0, kNameLength);
    bool listed = false;
    for (const std::wstring& e : *editor.entries) listed = listed || e == entry;
    if (!listed && editor.entries->size() < editor.capacity) editor.entries->push_back(entry);
    Refresh(packet->dialog, editor);
}

void OnDelete(ads_callback_packet* packet) {
    ListEditor& editor = *OpenEditor();
    wchar_t selection[kIndexLimit] = {};
    ads_get_tile(packet->dialog, editor.listKey, selection, kIndexLimit);
    if (*selection == 0) return;
    const int32_t index = static_cast<int32_t>(std::wcstol(selection, nullptr, 10));
    ads_set_tile(packet->dialog, editor.editKey, L"");
    if (index >= 0 && index < static_cast<int32_t>(editor.entries->size()))
        editor.entries->erase(editor.entries->begin() + index);
    Refresh(packet->dialog, editor);
}

void OnDeleteAll(ads_callback_packet* packet) {
    ListEditor& editor = *OpenEditor();
    editor.entries->clear();
    Refresh(packet->dialog, editor);
}

void OnEditorAccept(ads_callback_packet* packet) {
    DialogPlace& place = *OpenEditor()->place;
    ads_done_positioned_dialog(packet->dialog, kAccepted, &place.x, &place.y);
}

void RunListEditor(ListEditor& editor) {
    ads_hdlg dialog = nullptr;
    if (ads_new_positioned_dialog(editor.dialogName, TrainingDialogFileId(), nullptr,
                                  editor.place->x, editor.place->y,
                                  &dialog) != zun::ui::kDclNormal ||
        !dialog) {
        acdbFail((std::wstring(GetDlgPrompt(dlgprompt::kCannotOpenDialog)) + editor.failureName)
                     .c_str());
        return;
    }
    ListEditor* outer = OpenEditor();
    OpenEditor() = &editor;
    FillList(dialog, editor.listKey, *editor.entries);
    EnableDeletes(dialog, editor);
    ads_action_tile(dialog, editor.addKey, OnAdd);
    ads_action_tile(dialog, editor.editKey, [](ads_callback_packet*) {});
    ads_action_tile(dialog, editor.deleteKey, OnDelete);
    ads_action_tile(dialog, editor.deleteAllKey, OnDeleteAll);
    ads_action_tile(dialog, L"accept", OnEditorAccept);
    int status = 0;
    ads_start_dialog(dialog, &status);
    OpenEditor() = outer;
}

ListEditor CharacterEditor(TrainingLists& lists) {
    return {L"TextTrainChars",      L"\"textTrainChar\"\n",
            L"listChars",           L"editSearchChar",
            L"buttonAddChar",       L"buttonDeleteChar",
            L"buttonDeleteAllChar", &lists.trainCharList,
            kTrainCharCount,        false,
            &lists.charsPlace};
}

ListEditor OrientationEditor(TrainingLists& lists) {
    return {L"TextTrainOrient",
            L"\"textTrainOrient\"\n",
            L"listOrient",
            L"editSearchOrient",
            L"buttonAddOrient",
            L"buttonDeleteOrient",
            L"buttonDeleteAllOrient",
            &lists.trainOrientList,
            kTrainOrientCount,
            true,
            &lists.orientPlace};
}

void UpdateEditButtons(ads_hdlg dialog, const TrainingLists& lists) {
    ads_mode_tile(dialog, L"buttonEditCharList",
                  lists.characterFilter ? zun::ui::MODE_ENABLE : zun::ui::MODE_DISABLE);
    ads_mode_tile(dialog, L"buttonEditOrientList",
                  lists.orientationFilter ? zun::ui::MODE_ENABLE : zun::ui::MODE_DISABLE);
}

void OnEditChars(ads_callback_packet* packet) {
    TrainingLists& lists = Frontend().training;
    ListEditor editor = CharacterEditor(lists);
    RunListEditor(editor);
    FillList(packet->dialog, L"listSearchChars", lists.trainCharList);
}

void OnEditOrients(ads_callback_packet* packet) {
    TrainingLists& lists = Frontend().training;
    ListEditor editor = OrientationEditor(lists);
    RunListEditor(editor);
    FillList(packet->dialog, L"listSearchOrient", lists.trainOrientList);
}

void OnToggleChars(ads_callback_packet* packet) {
    TrainingLists& lists = Frontend().training;
    lists.characterFilter = packet->value && std::wcscmp(packet->value, L"1") == 0;
    UpdateEditButtons(packet->dialog, lists);
}

void OnToggleOrients(ads_callback_packet* packet) {
    TrainingLists& lists = Frontend().training;
    lists.orientationFilter = packet->value && std::wcscmp(packet->value, L"1") == 0;
    UpdateEditButtons(packet->dialog, lists);
}

void OnTrainAccept(ads_callback_packet* packet) {
    DialogPlace& place = Frontend().training.trainPlace;
    ads_done_positioned_dialog(packet->dialog, kAccepted, &place.x, &place.y);
}

}  // namespace

std::vector<int16_t> ParseTrainOrientations(const std::vector<std::wstring>& entries) {
    std::vector<int16_t> out;
    for (const std::wstring& e : entries) {
        if (e.empty()) break;
        const double number = std::trunc(std::wcstod(e.c_str(), nullptr));
        int32_t v = static_cast<int16_t>(std::clamp(number, -32768.0, 32767.0));
        if (v >= kFullTurn || v <= -kFullTurn) v = static_cast<int32_t>(std::fmod(v, kFullTurn));
        if (v < 0) v += kFullTurn;
        out.push_back(static_cast<int16_t>(v));
    }
    return out;
}

}  // namespace zun::recognition::frontend

using namespace zun::recognition::frontend;

int32_t ShowTextTrainDialog(int32_t dialogFileId, int32_t* accepted, int32_t* orientationCount,
                            int16_t** orientations, int32_t* characterCount,
                            wchar_t*** characters) {
    TrainingDialogFileId() = dialogFileId;
    *accepted = 0;
    *orientationCount = *characterCount = 0;
    *orientations = nullptr;
    *characters = nullptr;
    TrainingLists& lists = Frontend().training;
    ads_hdlg dialog = nullptr;
    if (ads_new_positioned_dialog(L"textTrain", dialogFileId, nullptr, lists.trainPlace.x,
                                  lists.trainPlace.y, &dialog) != zun::ui::kDclNormal ||
        !dialog) {
        acdbFail((std::wstring(GetDlgPrompt(dlgprompt::kCannotOpenDialog)) + L"\"textTrain\"\n")
                     .c_str());
        return 0;
    }
    ads_set_tile(dialog, L"toggleCharacters", lists.characterFilter ? L"1" : L"0");
    ads_set_tile(dialog, L"toggleOrient", lists.orientationFilter ? L"1" : L"0");
    FillList(dialog, L"listSearchChars", lists.trainCharList);
    FillList(dialog, L"listSearchOrient", lists.trainOrientList);
    UpdateEditButtons(dialog, lists);
    ads_action_tile(dialog, L"accept", OnTrainAccept);
    ads_action_tile(dialog, L"buttonEditCharList", OnEditChars);
    ads_action_tile(dialog, L"buttonEditOrientList", OnEditOrients);
    ads_action_tile(dialog, L"toggleCharacters", OnToggleChars);
    ads_action_tile(dialog, L"toggleOrient", OnToggleOrients);
    int status = 0;
    ads_start_dialog(dialog, &status);
    if (status != kAccepted) return 0;
    if (lists.orientationFilter && !lists.trainOrientList.empty()) {
        lists.parsedOrientations = ParseTrainOrientations(lists.trainOrientList);
        *orientationCount = static_cast<int32_t>(lists.parsedOrientations.size());
        *orientations = lists.parsedOrientations.data();
    }
    if (lists.characterFilter && !lists.trainCharList.empty()) {
        lists.characterPointers.clear();
        for (std::wstring& c : lists.trainCharList) lists.characterPointers.push_back(c.data());
        *characterCount = static_cast<int32_t>(lists.characterPointers.size());
        *characters = lists.characterPointers.data();
    }
    *accepted = 1;
    return 1;
}
