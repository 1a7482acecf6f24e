/*
 * Starts Git and turns the ways a run can end into a returned result or an exception. command()
 * builds the arguments and environment and hands them to run(), which sets the program, time limit
 * and stop token and launches through the host. Back in command(), success gives the cleaned
 * output, and a failing exit gives a Failure carrying Git's message.
 */
#include "core/store/GitRunner.h"

#include "core/store/Files.h"
#include "core/support/Cancelled.h"
#include "core/support/Failure.h"
#include "core/support/Text.h"

#include <system_error>

namespace quillbay {

namespace {

const char* const gitMissing = "Git indisponível. Instale o pacote git.";

// Fixed for every run: the same author and committer, never a signature, never a repository hook.
const std::vector<std::string> fixedOptions{"-c", "user.name=Quillbay",   "-c", "user.email=quillbay@localhost",
                                            "-c", "commit.gpgSign=false", "-c", "core.hooksPath=/dev/null"};

Environment gitEnvironment(const Environment& inherited) {
    Environment environment;
    // No inherited GIT_ variable may point Git at another repository, configuration or program.
    for (auto& [name, value] : inherited)
        if (!name.starts_with("GIT_")) environment.emplace(name, value);
    // These are set after the copy, which drops inherited values of the same names. With no prompt
    // on the terminal, a repository that wants a password fails instead of waiting for an answer.
    environment["GIT_TERMINAL_PROMPT"] = "0";
    environment["GIT_ALLOW_PROTOCOL"] = "file:ssh:https";
    // BatchMode does the same for ssh, which would otherwise ask for a passphrase or a host key by
    // itself.
    environment["GIT_SSH_COMMAND"] = "ssh -o BatchMode=yes -o ConnectTimeout=15";
    return environment;
}

// Line breaks removed from both ends; spaces and tabs stay.
std::string withoutOuterLineBreaks(const std::string& utf8) {
    std::u32string points = text::codePoints(utf8);
    std::size_t begin = 0, end = points.size();
    while (begin < end && text::isLineBreak(points[begin])) ++begin;
    while (end > begin && text::isLineBreak(points[end - 1])) --end;
    // Text with nothing to strip is returned as it came, without encoding it again.
    if (begin == 0 && end == points.size()) return utf8;
    return text::utf8(std::u32string_view(points).substr(begin, end - begin));
}

}  // namespace

ProcessResult GitRunner::run(Process process, const std::string& missing) const {
    // These three fields are overwritten whatever the caller put in them; arguments, environment,
    // folder and output limit stay the caller's.
    process.program = settings_.program;
    process.timeLimit = settings_.timeLimit;
    process.stop = stop_;
    ProcessResult result;
    try {
        result = host_.run(process);
    } catch (const std::system_error& error) {
        std::error_code ignored;
        // The error code alone does not prove that Git is absent, since a missing working folder
        // can give it too, so the program file is looked up as well. The error_code overload keeps
        // that lookup from throwing over the original error.
        if (error.code() == std::errc::no_such_file_or_directory && !fs::exists(settings_.program, ignored))
            throw Failure(missing, FailureKind::missingTool);
        throw;
    }
    // Tested before the overflow, so a run that was both stopped and too long counts as cancelled.
    if (result.cancelled) throw Cancelled();
    if (result.overflowed) throw Failure("O Git escreveu mais de 4 MiB e foi interrompido.");
    return result;
}

std::string GitRunner::command(const fs::path& folder, const std::vector<std::string>& words,
                               std::size_t outputLimit) const {
    Process process;
    process.outputLimit = outputLimit;
    // Git takes "-c" settings only before the subcommand, so the fixed options come first.
    process.arguments = fixedOptions;
    process.arguments.insert(process.arguments.end(), words.begin(), words.end());
    process.environment = gitEnvironment(settings_.environment ? *settings_.environment : host_.environment());
    process.workingDirectory = folder;

    ProcessResult result = run(std::move(process), gitMissing);
    if (result.succeeded()) return withoutOuterLineBreaks(text::replacingInvalidUtf8(result.output));

    std::string message = text::trimmed(text::replacingInvalidUtf8(result.errorOutput));
    // A merge stopped by conflicts explains itself on standard output only.
    if (message.empty() && !result.timedOut) message = text::trimmed(text::replacingInvalidUtf8(result.output));
    if (message.empty()) throw Failure(gitMissing, FailureKind::missingTool);
    throw Failure(message);
}

}  // namespace quillbay
