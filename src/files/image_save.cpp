// Saving images to their files; see image_save.h.
//
// The writer of the imaging layer replaces files safely (a new file beside the target, renamed
// over it when every write, the flush and the close succeeded) and writes the format that the
// target's extension names. So the target is only ever replaced whole, and the definition is
// re-pointed at it only after the replacement succeeded.
#include "files/image_save.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "image/image_activate.h"
#include "image/image_def_lookups.h"
#include "image/image_state.h"
#include "platform/cad/database_dictionary.h"
#include "platform/cad/database_image.h"
#include "platform/cad/editor.h"
#include "platform/cad/editor_core.h"
#include "platform/imaging/image.h"
#include "platform/imaging/image_file.h"
#include "platform/os/paths.h"
#include "platform/os/system_error.h"
#include "platform/os/text.h"
#include "shell/command_line_output.h"
#include "shell/database_helpers.h"
#include "shell/draw_order.h"
#include "shell/error_report.h"
#include "shell/path_utils.h"
#include "shell/prompt_table.h"
#include "shell/question_boxes.h"
#include "shell/settings.h"
#include "shell/sysvar_helpers.h"
#include "support/qova_prompts.h"

namespace {

AcDbObjectId ImageDictionaryId() {
    AcDbDatabase* database = GetWorkingDatabase();
    return database ? AcDbRasterImageDef::imageDictionary(database) : AcDbObjectId();
}

// The definitions of the image dictionary, in its order; empty (with its message) when the
// dictionary is missing, does not open or is empty.
bool DictionaryDefinitions(AcDbObjectIdArray& ids) {
    const AcDbObjectId dictionaryId = ImageDictionaryId();
    if (dictionaryId.isNull()) return false;
    AcDbObjectPointer<AcDbDictionary> dictionary(dictionaryId, AcDb::kForRead);
    if (!dictionary) {
        MessageLine(GetPrompt(prompt::kImageDictionaryNotOpen));
        return false;
    }
    if (dictionary->numEntries() == 0) {
        MessageLine(GetPrompt(prompt::kImageDictionaryEmpty));
        return false;
    }
    std::unique_ptr<AcDbDictionaryIterator> it(dictionary->newIterator());
    for (; it && !it->done(); it->next()) ids.append(it->objectId());
    return true;
}

// A failed save stops the job: the image's file was not brought up to date.
void ReportSaveFailure(const std::wstring& path) {
    MessageLine(FormatPrompt(prompt::kImageNotSaved, path).c_str());
    zun::cad::TheEditor().Stop("the image could not be saved to its file");
}

// Holds the file that a save replaces locked from the check to the replacement, so that two
// processes saving the same image one moment apart cannot both find it unchanged: the second
// waits, then finds the first one's file. The lock is on the file as it is now (the replacement
// is a new file), which is the one every other saver opens until the rename.
class ReplacedFileLock {
public:
    explicit ReplacedFileLock(const std::wstring& target) {
        // Not blocking: a FIFO named as the target would wait here for a writer.
        descriptor_ = open(zun::os::NativePath(target).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (descriptor_ >= 0) flock(descriptor_, LOCK_EX);
    }
    ~ReplacedFileLock() {
        if (descriptor_ >= 0) close(descriptor_);
    }
    ReplacedFileLock(const ReplacedFileLock&) = delete;
    ReplacedFileLock& operator=(const ReplacedFileLock&) = delete;

private:
    int descriptor_ = -1;
};

// Another process (a second zuncad on the same image, another program) may have written the
// file since its image was read here: writing over it would lose that work without a word. At
// the terminal the user decides; a script stops, naming the file.
bool MayWriteOver(const AcDbRasterImageDef* definition, const std::wstring& target) {
    if (!definition->zunFileChangedSinceRead(target)) return true;
    const std::wstring text = target +
                              L" was changed on disk since its image was read here. Replace it "
                              L"with the image here?";
    zun::cad::Editor& editor = zun::cad::TheEditor();
    if (!editor.Interactive()) {
        MessageLine((target + L" was changed on disk since its image was read here; it is not "
                              L"written over.")
                        .c_str());
        editor.Stop(zun::os::WideToUtf8(target) +
                    " was changed by another program since it was read");
        return false;
    }
    int32_t yes = 0;
    return AskYesNoCancel(text.c_str(), &yes) && yes == 1;
}

}  // namespace

bool WriteDefImageToFile(AcDbRasterImageDef* definition, const std::wstring& path,
                         Atil::FileStatus* status) {
    *status = Atil::FileStatus::kOk;
    const AcGeVector2d pixel = definition->resolutionMMPerPixel();
    Atil::Image* image = nullptr;
    const Acad::ErrorStatus open = definition->openImage(image);
    if (open != Acad::eOk || !image || !image->isValid()) {
        acutPrintf(open != Acad::eOk
                       ? L"\nopenImage failed\n"
                       : (!image ? L"\n pImage is NULL - can't copy image - Out of memory\n"
                                 : L"\n pImage not valid\n"));
        definition->closeImage();
        return false;
    }
    WriteAtilImageToFile(definition, image, path.c_str(), nullptr, 0, status);
    definition->closeImage();
    // Closing the image may have changed the pixel size the definition states: it is kept.
    if (definition->resolutionMMPerPixel().x != pixel.x) definition->setResolutionMMPerPixel(pixel);
    return *status == Atil::FileStatus::kOk;
}

int32_t SaveImageDefToFile(AcDbObjectId id, const wchar_t* target, const wchar_t*, int32_t) {
    if (!target || !*target) return 0;
    AcDbRasterImageDef* definition = nullptr;
    if (acdbOpenObject(definition, id, AcDb::kForWrite) != Acad::eOk) return 0;
    const ReplacedFileLock lock(target);
    if (!IsEmbeddedImageDef(definition) && !MayWriteOver(definition, target)) {
        definition->close();
        return 0;
    }
    Atil::FileStatus written = Atil::FileStatus::kWriteFailed;
    if (!WriteDefImageToFile(definition, target, &written)) {
        if (written != Atil::FileStatus::kOk) acutPrintf(L"\n%hs\n", Atil::FileStatusText(written));
        definition->close();
        return 0;
    }
    if (!IsEmbeddedImageDef(definition)) {
        // The file now holds the image that is in memory: the definition names it and keeps it.
        definition->setSourceFileName(target);
        definition->setActiveFileName(target);
        definition->load();
        definition->zunNoteFileWritten();
    }
    MessageLine(FormatPrompt(prompt::kImageSavedTo, std::wstring(target)).c_str());
    definition->setImageModified(false);
    definition->close();
    return 1;
}

int32_t SaveTargetImageDef(int32_t, const wchar_t* target, const wchar_t* formatName,
                           int32_t format) {
    const AcDbObjectId id = GetIsmState().GetSaveTargetId();
    if (id.isNull()) return 0;
    return SaveImageDefToFile(id, target, formatName, format);
}

int32_t RunSaveModifiedImages() {
    CIsmState& state = GetIsmState();
    state.SetSaveTargetId(AcDbObjectId());
    acutPrintf(L"\n");
    AcDbObjectIdArray ids;
    if (!DictionaryDefinitions(ids)) return 0;
    int32_t failures = 0;
    bool embeddedModified = false;
    for (const AcDbObjectId& id : ids) {
        state.SetSaveTargetId(AcDbObjectId());
        std::wstring file;
        {
            AcDbObjectPointer<AcDbRasterImageDef> definition(id, AcDb::kForRead);
            if (!definition) continue;
            if (!definition->isLoaded()) {
                PromptLine(GetPrompt(prompt::kImageNotLoadedSkipped));
                continue;
            }
            if (IsEmbeddedImageDef(definition.object())) {
                PromptLine(GetPrompt(prompt::kEmbeddedNotSaved));
                if (definition->imageModified()) embeddedModified = true;
                continue;
            }
            acutPrintf(L"\n");
            const int32_t entities = definition->entityCount();
            if (entities == 0) continue;
            if (definition->zunOrganization() != 0) {
                MessageLine(FormatPrompt(prompt::kColourImageNotSaved, entities).c_str());
                continue;
            }
            file = definition->activeFileName();
            if (!definition->imageModified()) {
                MessageLine(FormatPrompt(prompt::kImageNotModified, file).c_str());
                continue;
            }
        }
        state.SetSaveTargetId(id);
        if (!SaveTargetImageDef(0, file.c_str(), nullptr, 0)) {
            ReportSaveFailure(file);
            ++failures;
        }
    }
    if (embeddedModified) MessageLine(GetPrompt(prompt::kEmbeddedNotSaved));
    return failures == 0 ? 1 : 0;
}

void SaveModifiedImages() {
    RunSaveModifiedImages();
}

// The close pass saves what the save pass would, asking first when boxes may be used; without
// them it saves without asking. A failed save is reported and the pass goes on, so that one
// failure does not drop the edits of the images after it.
int32_t RunSaveModifiedImagesOnClose(int32_t ask) {
    CIsmState& state = GetIsmState();
    AcDbObjectIdArray ids;
    if (!DictionaryDefinitions(ids)) return 0;
    int32_t failures = 0;
    for (const AcDbObjectId& id : ids) {
        state.SetSaveTargetId(AcDbObjectId());
        std::wstring file;
        {
            AcDbObjectPointer<AcDbRasterImageDef> definition(id, AcDb::kForRead);
            if (!definition) continue;
            if (!definition->isLoaded()) PromptLine(GetPrompt(prompt::kImageNotLoadedSkipped));
            file = definition->activeFileName();
            if (IsEmbeddedImageDef(definition.object()) || file.empty()) continue;
            if (definition->zunOrganization() != 0) continue;
            if (!definition->imageModified()) continue;
        }
        if (ask == 1) {
            const std::wstring question = FormatPrompt(prompt::kSaveChangesTo, file) + L"\n\t" +
                                          GetPrompt(prompt::kSaveBeforeDetach);
            int32_t answer = 0;
            if (!AskYesNoCancel(question.c_str(), &answer)) return failures == 0 ? 1 : 0;
            if (answer == 0) continue;
        }
        state.SetSaveTargetId(id);
        if (!SaveTargetImageDef(ask, file.c_str(), nullptr, 0)) {
            ReportSaveFailure(file);
            ++failures;
        }
    }
    return failures == 0 ? 1 : 0;
}

void SaveModifiedImagesOnClose(int32_t ask) {
    RunSaveModifiedImagesOnClose(ask);
}

int32_t GetImageDefKind(int32_t* bitonal, int32_t* palette) {
    *bitonal = *palette = 0;
    const AcDbObjectId id = GetIsmState().GetSaveTargetId();
    if (id.isNull()) return 0;
    AcDbObjectPointer<AcDbRasterImageDef> definition(id, AcDb::kForRead);
    if (!definition) {
        MessageLine(GetPrompt(prompt::kImageDoesNotOpen));
        acutPrintf(L" Can't open image def\n");
        return 0;
    }
    const int32_t organization = definition->zunOrganization();
    *bitonal = organization == 0 ? 1 : 0;
    *palette = organization == 1 ? 1 : 0;
    return 1;
}

std::optional<std::wstring> GetSelectedImageFileName(int32_t boxMode) {
    CIsmState& state = GetIsmState();
    state.SetSaveTargetId(AcDbObjectId());
    AcDbObjectId entity;
    if (!ChooseImageEntity(boxMode, &entity) || entity.isNull()) return std::nullopt;
    AcDbObjectId definition;
    if (!GetImageDefIdOfEntity(entity, &definition)) {
        MessageLine(GetPrompt(prompt::kImageDoesNotOpen));
        return std::nullopt;
    }
    auto name = GetImageFileName(definition);
    if (!name) return std::nullopt;
    if (name->empty()) name = GetImageDictionaryName(definition);
    state.SetSaveTargetId(definition);
    return name;
}

// The load-time check: every file-based image's file must be readable and writable, so that
// its edits can be saved; one message names the first that is not: where it was looked for when
// it is found nowhere, else that it cannot be written.
void CheckImageFilesExist() {
    if (IsDrawingWritable() != 1) return;
    AcDbObjectIdArray ids;
    const AcDbObjectId dictionaryId = ImageDictionaryId();
    if (dictionaryId.isNull()) return;
    {
        AcDbObjectPointer<AcDbDictionary> dictionary(dictionaryId, AcDb::kForRead);
        if (!dictionary) return;
        std::unique_ptr<AcDbDictionaryIterator> it(dictionary->newIterator());
        for (; it && !it->done(); it->next()) ids.append(it->objectId());
    }
    for (const AcDbObjectId& id : ids) {
        AcDbObjectPointer<AcDbRasterImageDef> definition(id, AcDb::kForRead);
        if (!definition || IsEmbeddedImageDef(definition.object())) continue;
        const std::wstring file = definition->activeFileName();
        if (file.empty() || IsFileWritable(file.c_str())) continue;
        std::error_code error;
        if (std::filesystem::exists(zun::os::NativePath(file), error)) {
            PromptLine(FormatPrompt(prompt::kImageFileMissing, file).c_str());
            return;
        }
        std::wstring places;
        for (const std::wstring& place : definition->searchedFileNames())
            places += (places.empty() ? L"" : L", ") + place;
        PromptLine(
            FormatPrompt(prompt::kImageFileNotFound, definition->sourceFileName(), places).c_str());
        return;
    }
}
