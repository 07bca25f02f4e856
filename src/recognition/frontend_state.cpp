// The front end's state and the list routines of the recognition set-up: the classifier file
// records with their flags, the search orientations, the table of ambiguous names and the
// questions about files that failed to open or may need saving.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/os/format.h"
#include "recognition/recognition_frontend.h"
#include "shell/message_boxes.h"
#include "shell/path_utils.h"
#include "shell/prompt_table.h"
#include "shell/text_convert.h"
#include "support/qovadlg_prompts.h"

namespace zun::recognition::frontend {

FrontendState& Frontend() {
    static FrontendState state;
    return state;
}

void AllocNarrowNameTable(FrontendState& state) {
    if (state.nameTablesReady) return;
    for (int32_t i = 0; i < kNameCount; ++i)
        state.narrowNamePointers[i] = state.narrowNames[i].data();
    state.nameTablesReady = true;
}

void AddNameToTable(FrontendState& state, const std::wstring& name) {
    const std::wstring entry = name.substr(0, kNameLength);
    for (std::wstring& slot : state.ambiguousNameTable) {
        if (slot == entry) return;
        if (slot.empty()) {
            slot = entry;
            return;
        }
    }
}

RecognitionFileRecord* FindFileRecord(std::vector<RecognitionFileRecord>& list,
                                      const std::wstring& name) {
    for (RecognitionFileRecord& r : list)
        if (r.name == name) return &r;
    return nullptr;
}

RecognitionFileRecord& AppendFileRecord(std::vector<RecognitionFileRecord>& list,
                                        const std::wstring& name, uint16_t flags) {
    list.push_back({name.substr(0, kFileNameLimit), flags, -1});
    return list.back();
}

int32_t AddStartupFile(FrontendState& state, const std::wstring& path) {
    if (!IsFileReadable(path.c_str())) return 0;
    if (FindFileRecord(state.startupFileList, path.substr(0, kFileNameLimit))) return 1;
    AppendFileRecord(state.startupFileList, path, fileflag::kOpen);
    return 1;
}

void AddOrientationUnique(std::vector<int16_t>& list, int16_t orientation) {
    if (std::find(list.begin(), list.end(), orientation) == list.end()) list.push_back(orientation);
}

std::vector<int16_t> OrientationArray(const std::vector<int16_t>& list) {
    return list.empty() ? std::vector<int16_t>{0} : list;
}

bool EnsureFileExists(const std::wstring& name) {
    if (FileExists(name.c_str())) return true;
    const std::optional<std::string> narrow = WideToNarrowAlloc(name.c_str());
    if (!narrow) return false;
    std::ofstream file(std::filesystem::path(*narrow), std::ios::binary);
    return static_cast<bool>(file);
}

void PruneRecognitionFiles(std::vector<RecognitionFileRecord>& list) {
    for (const RecognitionFileRecord& r : list) {
        if (r.flags & fileflag::kCannotOpen)
            ShowWarningMessage(
                zun::os::Format(GetDlgPrompt(dlgprompt::kClassifierNotOpened), r.name.c_str())
                    .c_str());
        else if (r.flags & (fileflag::kShortRecord | fileflag::kNotAClassifier))
            ShowWarningMessage(
                zun::os::Format(GetDlgPrompt(dlgprompt::kClassifierDamaged), r.name.c_str())
                    .c_str());
    }
    std::erase_if(list, [](const RecognitionFileRecord& r) {
        return (r.flags & (fileflag::kClose | fileflag::kFailed)) != 0;
    });
}

int32_t AskSaveTraining(std::vector<RecognitionFileRecord>& list, std::wstring& dictionaryName) {
    for (RecognitionFileRecord& r : list) {
        if (!(r.flags & fileflag::kTrainOn)) continue;
        int32_t yes = 0;
        AskYesNoCancel(
            zun::os::Format(GetDlgPrompt(dlgprompt::kAskSaveTraining), r.name.c_str()).c_str(),
            &yes);
        if (yes) {
            r.flags |= fileflag::kSave;
            return 1;
        }
    }
    if (!dictionaryName.empty()) {
        int32_t yes = 0;
        const int32_t answered = AskYesNoCancel(
            zun::os::Format(GetDlgPrompt(dlgprompt::kAskSaveTraining), dictionaryName.c_str())
                .c_str(),
            &yes);
        if (answered && !yes) dictionaryName.clear();
    }
    return 0;
}

void RefreshNarrowNames(FrontendState& state) {
    AllocNarrowNameTable(state);
    for (int32_t i = 0; i < kNameCount; ++i) {
        std::array<char, kNarrowNameRoom>& slot = state.narrowNames[i];
        slot.fill(0);
        const std::wstring& name = state.ambiguousNameTable[i];
        if (!name.empty()) WideToNarrow(name.c_str(), slot.data(), kNameLength + 1);
    }
}

}  // namespace zun::recognition::frontend
