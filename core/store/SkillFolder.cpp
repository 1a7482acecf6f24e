/*
 * Checks a folder and its SKILL.md, then reads and parses the file once, during construction; a
 * failed check throws, so no half-read value results.
 */
#include "store/SkillFolder.h"

#include "store/Kind.h"
#include "support/Failure.h"
#include "support/Text.h"

namespace quillbay {

namespace {

const char* const notSkillFolder = "Selecione uma pasta com SKILL.md em UTF-8.";

SkillDocument readDocument(const fs::path& folder) {
    if (fileType(folder) != FileType::folder) throw Failure(notSkillFolder);
    fs::path file = folder / "SKILL.md";
    std::optional<FileType> type = fileType(file);
    if (!type) throw Failure(notSkillFolder);
    if (*type != FileType::regular) throw Failure("Arquivo inválido ou link em " + file.string());
    std::optional<std::string> bytes = readFile(file);
    // Checked before parsing, because SkillDocument copies the Markdown as it stands. A file that
    // cannot be read gets the same message.
    if (!bytes || !text::isValidUtf8(*bytes)) throw Failure(notSkillFolder);
    SkillDocument document(*bytes);
    validateName(document.name(), Kind::skills);
    return document;
}

} // namespace

SkillFolder::SkillFolder(const fs::path& folder) : folder_(folder), document_(readDocument(folder)) {}

} // namespace quillbay
