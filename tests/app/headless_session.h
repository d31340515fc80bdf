#pragma once
// Runs `ringfolio --headless` as a child process and talks to it over its
// standard input and output, one JSON line each way; stderr goes to a file.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace AppTest {

using Json = nlohmann::ordered_json;

// A fresh folder under the system's temporary directory, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ringfolio-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

class Session {
public:
    explicit Session(const std::vector<std::string>& args, const std::string& stderrFile) {
        signal(SIGPIPE, SIG_IGN);
        int input[2];
        int output[2];
        if (pipe(input) != 0 || pipe(output) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            dup2(input[0], STDIN_FILENO);
            dup2(output[1], STDOUT_FILENO);
            const int err = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err >= 0) dup2(err, STDERR_FILENO);
            close(input[0]);
            close(input[1]);
            close(output[0]);
            close(output[1]);
            std::vector<char*> argv;
            std::string exe = RINGFOLIO_EXE;
            argv.push_back(exe.data());
            std::vector<std::string> copies(args);
            for (std::string& arg : copies) argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        in_ = fdopen(input[1], "w");
        out_ = fdopen(output[0], "r");
    }
    Session(const Session&) = delete;
    ~Session() {
        CloseInput();
        Wait();
        if (out_ != nullptr) fclose(out_);
    }

    void Write(const std::string& bytes) {
        if (in_ == nullptr) return;
        fwrite(bytes.data(), 1, bytes.size(), in_);
        fflush(in_);
    }
    // The next response line; empty at end of output.
    std::string ReadLine() {
        std::string line;
        for (int c = fgetc(out_); c != EOF && c != '\n'; c = fgetc(out_))
            line.push_back(static_cast<char>(c));
        return line;
    }
    Json Send(const std::string& line) {
        Write(line + "\n");
        const std::string response = ReadLine();
        if (response.empty()) return Json{{"closed", true}};
        return Json::parse(response);
    }
    void CloseInput() {
        if (in_ != nullptr) fclose(in_);
        in_ = nullptr;
    }
    // Ends the process at once, as a crash or a power cut would.
    void Kill() {
        if (pid_ > 0) kill(pid_, SIGKILL);
        Wait();
    }
    // Exit status once the process has ended; -1 if it died of a signal.
    int Wait() {
        CloseInput();
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
            exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid_ = -1;
        }
        return exit_;
    }
    // Everything still to come on stdout, after closing stdin.
    std::string Rest() {
        CloseInput();
        std::string rest;
        for (int c = fgetc(out_); c != EOF; c = fgetc(out_)) rest.push_back(static_cast<char>(c));
        return rest;
    }

private:
    pid_t pid_ = -1;
    int exit_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the executable with `input` on stdin to the end; returns the exit
// status, and stdout and stderr through the pointers.
inline int Run(const std::vector<std::string>& args, const std::string& input, std::string* out,
               std::string* err) {
    TempDir dir;
    const std::string errFile = dir / "stderr";
    int status = 0;
    {
        Session session(args, errFile);
        session.Write(input);
        const std::string rest = session.Rest();
        if (out != nullptr) *out = rest;
        status = session.Wait();
    }
    if (err != nullptr) *err = ReadFile(errFile);
    return status;
}

}  // namespace AppTest
