/*
 * Gives each test a newly made folder with a library built over two paths inside it, and a helper
 * that writes raw files there.
 */
#pragma once

#include "core/library/Library.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

// A library whose home and user folders live in a private temporary folder, removed afterwards.
class TemporaryLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillbay-agents-XXXXXX").string();
        // mkdtemp overwrites the six X characters in the buffer, so the path is known after this
        // call, not before.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        library.emplace(folder / "home", folder / "user");
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    static void write(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    std::filesystem::path folder;
    std::optional<quillbay::Library> library;
};
