/*
 * Reads a skill from a folder on disk: the checks on folder and file type come first, then the
 * UTF-8 check, then SkillDocument's parsing, and last the check of the name.
 */
#include "core/store/SkillFolder.h"

#include "core/store/Kind.h"
#include "core/support/Failure.h"
#include "core/support/Text.h"

namespace quillbay {

namespace {

const char* const notSkillFolder = "Selecione uma pasta com SKILL.md em UTF-8.";

SkillDocument readDocument(const fs::path& folder, const Disk& disk) {
    if (fileType(folder, disk) != FileType::folder) throw Failure(notSkillFolder);
    fs::path file = folder / "SKILL.md";
    std::optional<FileType> type = fileType(file, disk);
    if (!type) throw Failure(notSkillFolder);
    if (*type != FileType::regular) throw Failure("Arquivo inválido ou link em " + file.string());
    std::optional<std::string> bytes = readFile(file, disk);
    if (!bytes || !text::isValidUtf8(*bytes)) throw Failure(notSkillFolder);
    SkillDocument document(*bytes);
    validateName(document.name(), Kind::skills);
    return document;
}

}  // namespace

// document_ is made by readDocument, so a failed check throws before a SkillFolder exists.
SkillFolder::SkillFolder(const fs::path& folder, const Disk& disk)
    : folder_(folder), document_(readDocument(folder, disk)) {}

}  // namespace quillbay
