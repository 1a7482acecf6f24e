/*
 * Spawns a program with its three standard streams on pipes and lets a test talk to it line by
 * line or in one go. The constructor makes the pipes, argument list and environment and starts the
 * program; the parent's pipe ends then live in members where -1 means closed. write and readLine
 * carry on a dialogue, and bytes read past a line wait in pending_, which finish takes over as the
 * start of its output. The process is reaped either by wait or, after a kill, by the destructor.
 */
#pragma once

// Runs a program with pipes on its standard input, output and error (tests only).
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quillbay::testing {

struct Finished {
    int status = 0;  // as waitpid reports it
    std::string out;
    std::string err;
    // False after death by a signal, so a crash is not mistaken for an exit code.
    bool exited(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

class Child {
public:
    explicit Child(std::vector<std::string> command, std::vector<std::string> environment = {}) {
        ::signal(SIGPIPE, SIG_IGN);  // a child that closed its input must not kill the test
        int in[2], out[2], err[2];
        // The close-on-exec flag keeps these descriptors out of the new program, while the copies
        // that dup2 makes on 0, 1 and 2 lack the flag and survive. Otherwise the child would hold
        // a write end of its own input and could not see it end.
        if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<char*> argv;
        for (std::string& part : command) argv.push_back(part.data());
        argv.push_back(nullptr);
        // "NAME=value" replaces the inherited variable; a bare "NAME" removes it.
        std::vector<std::string> variables;
        auto overridden = [&](std::string_view variable) {
            for (const std::string& change : environment) {
                std::string name = change.substr(0, change.find('='));
                // Compares whole names, so a change to HOME leaves HOMEPAGE alone. A bare name has
                // no equals sign, and substr then takes all of it.
                if (variable.substr(0, variable.find('=')) == name) return true;
            }
            return false;
        };
        for (char** e = environ; *e; ++e)
            if (!overridden(*e)) variables.emplace_back(*e);
        for (std::string& variable : environment)
            if (variable.find('=') != std::string::npos) variables.push_back(variable);
        // Pointers are taken once variables is complete, since a later push_back could move the
        // strings.
        std::vector<char*> envp;
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        // There is no PATH search here, so command[0] must be a path. The error number is
        // returned, not left in errno.
        int failed = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        // The child has its own copies now, so the parent drops the child's ends; while it held
        // out[1] or err[1], reading would not reach end of output.
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        if (failed) throw std::runtime_error("spawn failed: " + command[0]);
        input_ = in[1];
        output_ = out[0];
        error_ = err[0];
    }
    ~Child() {
        closeInput();
        if (output_ >= 0) ::close(output_);
        if (error_ >= 0) ::close(error_);
        // Once reaped, the pid may belong to another process and must not be signalled.
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }

    // A pipe may take part of the bytes, so this repeats until all are written. False means the
    // write failed, for example because the child closed its input.
    bool write(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::write(input_, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    void closeInput() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
    }
    void closeOutput() {
        if (output_ >= 0) ::close(output_);
        output_ = -1;
    }

    // One line of standard output (without its line feed); none at end of output or after the timeout.
    std::optional<std::string> readLine(int timeoutMs = 10000) {
        for (;;) {
            // One read may bring several lines: from "ab\ncd" this returns "ab" and keeps "cd" for
            // the next call.
            if (auto end = pending_.find('\n'); end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return line;
            }
            pollfd p{output_, POLLIN, 0};
            // The timeout counts afresh for each wait, not for the whole line.
            if (::poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
            char buffer[65536];
            ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n <= 0) return std::nullopt;
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // Writes `input`, closes standard input, reads both outputs to their end and waits.
    Finished finish(std::string_view input = {}) {
        Finished result;
        result.out = std::move(pending_);
        std::size_t written = 0;
        if (input.empty()) closeInput();
        // Polls the open pipes together, so output is collected between pieces of input.
        while (output_ >= 0 || error_ >= 0) {
            std::vector<pollfd> fds;
            if (input_ >= 0) fds.push_back({input_, POLLOUT, 0});
            if (output_ >= 0) fds.push_back({output_, POLLIN, 0});
            if (error_ >= 0) fds.push_back({error_, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 30000) <= 0) break;
            for (const pollfd& p : fds) {
                if (!p.revents) continue;
                if (p.fd == input_) {
                    ssize_t n =
                        ::write(input_, input.data() + written, std::min<std::size_t>(input.size() - written, 65536));
                    if (n > 0) written += static_cast<std::size_t>(n);
                    // A failed write ends the sending, but the outputs are still read to their
                    // end.
                    if (n < 0 || written == input.size()) closeInput();
                    continue;
                }
                char buffer[65536];
                ssize_t n = ::read(p.fd, buffer, sizeof buffer);
                std::string& sink = p.fd == output_ ? result.out : result.err;
                if (n > 0) sink.append(buffer, static_cast<std::size_t>(n));
                else {
                    ::close(p.fd);
                    (p.fd == output_ ? output_ : error_) = -1;
                }
            }
        }
        closeInput();
        result.status = wait();
        return result;
    }

    // Returns the raw waitpid status and marks the process as reaped, which keeps the destructor
    // from killing it.
    int wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        return status;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1, output_ = -1, error_ = -1;
    bool reaped_ = false;
    std::string pending_;
};

}  // namespace quillbay::testing
