#pragma once

#include <filesystem>
#include <optional>

namespace quillbay::app {

// The brand artwork the application icon shows for the window's colour scheme: the dark artwork when
// the scheme is dark (the light one when the dark one is missing), the light one otherwise. None: leave
// the icon as it is.
inline std::optional<std::filesystem::path> iconArtwork(bool dark, const std::optional<std::filesystem::path>& darkArt,
                                                        const std::optional<std::filesystem::path>& lightArt) {
  if (dark && darkArt) return darkArt;
  return lightArt;
}

}  // namespace quillbay::app
