// Library's Git synchronisation, over LibrarySync.
#include "core/library/Library.h"

#include "core/store/LibrarySync.h"

namespace quillbay {

fs::path Library::syncPath() const { return LibrarySync(home_).syncPath(); }

std::string Library::remote() const { return LibrarySync(home_).remote(); }

// The remote and the progress callback are passed by reference, so both must stay alive until this
// call returns.
void Library::sync(std::string_view remote, const GitSettings& settings, std::stop_token stop,
                   const GitProgress& progress) const {
    // A LibrarySync is built for this one call and destroyed when the statement ends.
    LibrarySync(home_, settings).sync(remote, std::move(stop), progress);
}

bool Library::syncIfNeeded(const GitSettings& settings, std::stop_token stop, const GitProgress& progress) const {
    return LibrarySync(home_, settings).syncIfNeeded(std::move(stop), progress);
}

// Needs no LibrarySync object, hence neither home_ nor Git settings.
void Library::validateRemote(std::string_view remote) { LibrarySync::validateRemote(remote); }

}  // namespace quillbay
