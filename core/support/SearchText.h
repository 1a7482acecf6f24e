#pragma once

#include <string>
#include <string_view>

// The list's search: case-insensitive, diacritics significant ("deploy" finds "Deploy", not "Deplóy").
namespace quillbay::searchText {

// NFC with full case folding, as UTF-8; invalid input bytes become U+FFFD.
std::string folded(std::string_view utf8);

// Whether `folded(haystack)` holds `folded(needle)`, both already folded.
inline bool contains(std::string_view foldedHaystack, std::string_view foldedNeedle) {
    return foldedHaystack.find(foldedNeedle) != std::string_view::npos;
}

}  // namespace quillbay::searchText
