#pragma once

// Golden cases of the configuration editors: one folder per case under fixtures/editors/<group>/.
#include "core/tests/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillbay::testing {

inline std::vector<std::string> editorCases(const std::string& group) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(QUILLBAY_FIXTURES) / "editors" / group))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A fixture file's exact bytes, or none when the case has no such file.
inline std::optional<std::string> caseFile(const std::string& group, const std::string& name, const std::string& file) {
    fs::path path = fs::path(QUILLBAY_FIXTURES) / "editors" / group / name / file;
    if (!fs::exists(path)) return std::nullopt;
    return readText(path);
}

// Test names may hold only letters, digits and underscores.
inline std::string caseTestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

}  // namespace quillbay::testing
