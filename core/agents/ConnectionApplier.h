#pragma once

// Carries out a reviewed connection plan.
#include "agents/AgentPlan.h"
#include "store/LibraryHome.h"

namespace quillbay {

class ConnectionApplier {
public:
    explicit ConnectionApplier(LibraryHome library) : library_(std::move(library)) {}

    fs::path backupsPath() const { return library_.home() / "backups"; }  // home/backups

    // Under the lock: re-checks the plan, backs up what it replaces under home/backups/<UUID>/ and writes;
    // undoes everything already done, in reverse order, when a change fails.
    void apply(const AgentPlan& plan) const;

private:
    LibraryHome library_;
};

} // namespace quillbay
