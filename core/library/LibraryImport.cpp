// Library's import of skills and servers, over Importer.
#include "core/library/Library.h"

#include "core/store/ImportChoice.h"
#include "core/store/Importer.h"

namespace quillbay {

void Library::install(const std::vector<ImportChoice>& choices) const { Importer(home_).install(choices); }

std::string Library::importSkill(const fs::path& folder) const { return Importer(home_).importSkill(folder); }

}  // namespace quillbay
