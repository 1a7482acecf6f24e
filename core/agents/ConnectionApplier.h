#pragma once

// Carries out a reviewed connection plan.
#include "core/agents/AgentPlan.h"
#include "core/store/LibraryHome.h"

namespace quillbay {

class ConnectionApplier {
public:
    explicit ConnectionApplier(LibraryHome library) : library_(std::move(library)) {}

    fs::path backupsPath() const { return library_.home() / "backups"; }  // home/backups

    // Under the lock: re-checks the plan, backs up what it replaces under home/backups/<UUID>/ and writes;
    // undoes everything already done, in reverse order, when a change fails. Keeps a journal of what it
    // touched (home/<agent>.apply.json) from before its first change until it ends.
    void apply(const AgentPlan& plan) const;

    // With the lock held: a journal left by an apply of `agent` that died half-way is settled. When its last
    // change (the manifest) already holds what was planned the journal goes; otherwise what the apply touched is put
    // back from its backups, as its own undo would have, so the next plan starts from the files as they were; a file
    // another program has written since (neither as it was nor as planned), or whose backup is gone, is left as it is.
    // Throws what the undo throws; the journal then stays for the next try.
    void recover(const Locked& held, Agent agent) const;

    fs::path journalPath(Agent agent) const { return library_.home() / (std::string(id(agent)) + ".apply.json"); }

private:
    LibraryHome library_;
};

}  // namespace quillbay
