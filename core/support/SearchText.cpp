#include "core/support/SearchText.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <stdexcept>

namespace quillbay::searchText {

std::string folded(std::string_view utf8) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU normalisation unavailable");
    icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // Composed first so a decomposed accent folds like a composed one; composed again because folding
    // may leave a sequence decomposed (U+0130 becomes i and a combining dot).
    icu::UnicodeString composed = nfc->normalize(text, status);
    composed.foldCase(U_FOLD_CASE_DEFAULT);
    icu::UnicodeString result = nfc->normalize(composed, status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU normalisation failed");
    std::string out;
    result.toUTF8String(out);
    return out;
}

}  // namespace quillbay::searchText
