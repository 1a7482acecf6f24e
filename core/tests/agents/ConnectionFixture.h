#pragma once

// A library home and a fake user home in one private folder, with a stand-in helper program and
// gateway tool. The library's host sees `environment`: the agents' folder variables are unset unless a test
// sets them there.
#include "core/agents/AccessDraft.h"
#include "core/agents/AgentPlan.h"
#include "core/library/Library.h"
#include "core/tests/LibraryTestSupport.h"

#include <gtest/gtest.h>

namespace quillbay::testing {

class ConnectionFixture : public ::testing::Test {
protected:
    ConnectionFixture() : library(temp / "home", temp / "user", hostReading(environment)) {}

    void SetUp() override {
        library.initialize();
        writeText(helper, "#!/bin/sh\nexit 0\n");
        ::chmod(helper.c_str(), 0755);
        writeText(tool, "#!/bin/sh\necho gateway\n");
        ::chmod(tool.c_str(), 0755);
        fs::create_directories(user());
    }

    fs::path home() const { return library.home(); }
    fs::path user() const { return library.user(); }

    Item server(const std::string& name, const std::string& definition) {
        return library.save(Kind::mcps, name, "", definition, std::nullopt);
    }

    AgentPlan connect(Agent agent, std::optional<AccessDraft> draft = std::nullopt) {
        return library.plan(agent, helper, false, draft, tool.string());
    }
    AgentPlan disconnect(Agent agent) { return library.plan(agent, helper, true, std::nullopt, ""); }

    AccessDraft gatewayDraft(Agent agent) {
        AccessDraft draft = library.access(agent, false);
        draft.settings.gateway = true;
        return draft;
    }

    // A golden file with the folders of this run put in place of @HOME@, @USER@, @HELPER@ and @TOOL@.
    std::string golden(const std::string& name) const {
        std::string text = readText(fs::path(QUILLBAY_FIXTURES) / "connections" / name);
        for (auto [mark, value] : {std::pair<std::string, std::string>{"@HOME@", home().string()},
                                   {"@USER@", user().string()},
                                   {"@HELPER@", helper.string()},
                                   {"@TOOL@", tool.string()}})
            for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), value);
        return text;
    }

    // Every file under `folder` with its bytes: what a failed apply must leave as it was.
    static std::map<std::string, std::string> snapshot(const fs::path& folder) {
        std::map<std::string, std::string> files;
        if (!fs::exists(folder)) return files;
        for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
            files[it->path().string()] = it->is_regular_file() && !it->is_symlink() ? readText(it->path()) : "<other>";
        return files;
    }

    TempFolder temp;
    Environment environment;
    Library library;
    fs::path helper = temp / "app/QuillbayMCP";
    fs::path tool = temp / "tools/quillbay";
};

}  // namespace quillbay::testing
