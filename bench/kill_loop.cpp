// The kill loop: QuillbayMCP ended by a signal in the middle of a run of saves, then the next call.
// Each run starts a server on a fresh library home, sends it 300 saves of distinct memories, kills it a
// different few hundred microseconds after its first reply, reads every reply it had written, and then
// starts a second server for one more save. It counts:
//   stale      runs whose dead server left ".lock" behind (taken over since the advisory lock)
//   refused    runs whose next save was refused as busy (the goal: 0)
//   lost       acknowledged saves whose file is missing or holds other bytes (0)
//   torn       memory files that are not one of the files the saves write, whole (0)
//   leftovers  temporary or staging names left in the home after the next save (0)
// Usage: kill_loop <QuillbayMCP> <KILL|TERM> <runs>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int saves = 300;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "kill_loop: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

struct Server {
    pid_t pid = -1;
    int input = -1, output = -1;

    Server(const std::string& program, const fs::path& home) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) fail("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string homeText = home.string();
        std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("--home"), homeText.data(),
                                nullptr};
        if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) fail("spawn");
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input = in[1];
        output = out[0];
    }
    ~Server() {
        if (input >= 0) ::close(input);
        if (output >= 0) ::close(output);
    }
    void send(const std::string& bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
            ssize_t n = ::write(input, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;  // the server is gone
            done += static_cast<std::size_t>(n);
        }
    }
    // Whatever it writes, up to `lines` lines or the end of its output.
    std::string read(int lines = -1) {
        std::string text;
        char buffer[65536];
        int seen = 0;
        while (lines < 0 || seen < lines) {
            ssize_t n = ::read(output, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            for (ssize_t i = 0; i < n; ++i) seen += buffer[i] == '\n';
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }
    void wait() { ::waitpid(pid, nullptr, 0); }
};

std::string save(int id, const std::string& name, const std::string& body) {
    return R"({"id":)" + std::to_string(id) +
           R"(,"method":"tools/call","params":{"name":"save_memory",)"
           R"("arguments":{"id":")" +
           name + R"(","title":"T","body":")" + body + "\"}}}\n";
}

std::string bodyOf(int i) { return "Body " + std::to_string(i) + " " + std::string(400, 'a' + i % 26); }
std::string fileOf(int i) { return "# T\n\n" + bodyOf(i) + "\n"; }

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool uuidLike(const std::string& name) {
    if (name.size() != 36) return false;
    for (std::size_t i = 0; i < 36; ++i) {
        char c = name[i];
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: kill_loop <QuillbayMCP> <KILL|TERM> <runs>\n");
        return 64;
    }
    const std::string program = argv[1];
    const int signal = std::strcmp(argv[2], "TERM") == 0 ? SIGTERM : SIGKILL;
    const int runs = std::atoi(argv[3]);
    ::signal(SIGPIPE, SIG_IGN);
    std::string requests;
    for (int i = 0; i < saves; ++i) requests += save(i, "note-" + std::to_string(i), bodyOf(i));

    int stale = 0, refused = 0, lost = 0, torn = 0, leftovers = 0, acknowledged = 0, killedInside = 0;
    char pattern[] = "/tmp/quillbay-kill-XXXXXX";
    if (!::mkdtemp(pattern)) fail("mkdtemp");
    const fs::path scratch = pattern;
    for (int run = 0; run < runs; ++run) {
        const fs::path home = scratch / std::to_string(run);
        std::vector<bool> acked(saves, false);
        {
            Server server(program, home);
            std::thread writer([&] { server.send(requests); });
            std::string first = server.read(1);  // saving has begun
            std::this_thread::sleep_for(std::chrono::microseconds(137 * (run % 23)));
            ::kill(server.pid, signal);
            std::string rest = first + server.read();
            server.wait();
            writer.join();
            std::istringstream lines(rest);
            for (std::string line; std::getline(lines, line);) {
                if (line.find("\"isError\"") != std::string::npos || line.rfind("{\"id\":", 0) != 0) continue;
                int id = std::atoi(line.c_str() + 6);
                if (id >= 0 && id < saves) acked[static_cast<std::size_t>(id)] = true;
            }
        }
        bool left = fs::exists(home / ".lock");
        stale += left;
        for (const auto& entry : fs::directory_iterator(home / "library/memories"))
            killedInside += entry.path().filename().string().rfind(".quillbay-", 0) == 0;

        {
            Server next(program, home);
            next.send(save(1, "after", "After the kill"));
            ::close(next.input);
            next.input = -1;
            std::string reply = next.read();
            next.wait();
            if (reply.find("Biblioteca ocupada") != std::string::npos) ++refused;
        }

        for (int i = 0; i < saves; ++i) {
            fs::path file = home / "library/memories" / ("note-" + std::to_string(i) + ".md");
            if (acked[static_cast<std::size_t>(i)]) {
                ++acknowledged;
                if (!fs::exists(file) || readAll(file) != fileOf(i)) ++lost;
            }
        }
        for (const auto& entry : fs::recursive_directory_iterator(home)) {
            std::string name = entry.path().filename().string();
            if (name.rfind(".quillbay-", 0) == 0 || uuidLike(name) || name == ".lock") ++leftovers;
            if (entry.path().parent_path() != home / "library/memories" || name.rfind("note-", 0) != 0) continue;
            int i = std::atoi(name.c_str() + 5);
            if (readAll(entry.path()) != fileOf(i)) ++torn;
        }
        fs::remove_all(home);
    }
    fs::remove_all(scratch);
    std::printf("SIG%s, %d runs: %d left .lock behind, %d refused the next save, %d of %d acknowledged saves "
                "lost, %d torn files, %d leftovers after the next save (%d temporary files were there "
                "before it)\n",
                argv[2], runs, stale, refused, lost, acknowledged, torn, leftovers, killedInside);
    return refused || lost || torn || leftovers ? 1 : 0;
}
