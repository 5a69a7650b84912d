#pragma once

// A program started as a child of the test, with its standard output (and, when asked, its
// standard error) on a pipe that the test reads line by line. For the test's thread only.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace zentavo::reliability {

class ChildProcess {
 public:
  // Starts `argv[0]` with the test's environment less every ZENTAVO_ variable, plus `environment`
  // ("NAME=value" each). started() tells whether it could be started.
  ChildProcess(std::vector<std::string> argv, const std::vector<std::string>& environment = {},
               bool withStandardError = false) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (!std::string_view(*entry).starts_with("ZENTAVO_"))
        env.emplace_back(*entry);
    }
    env.insert(env.end(), environment.begin(), environment.end());

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    if (withStandardError)
      posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    auto args = pointers(argv);
    auto envp = pointers(env);
    const int failed = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (failed != 0) {
      pid_ = -1;
      ::close(ends[0]);
      return;
    }
    output_ = ends[0];
  }
  ~ChildProcess() {
    if (output_ >= 0)
      ::close(output_);
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      wait();
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }

  // The next whole line of its output, without the line feed; false at the end of the output.
  bool nextLine(std::string& line) {
    for (;;) {
      const auto end = buffer_.find('\n');
      if (end != std::string::npos) {
        line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return true;
      }
      char chunk[512];
      const ssize_t n = ::read(output_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return false;  // a line cut short by the child's end was never written whole
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // Every line of its output that is still to come.
  std::vector<std::string> remainingLines() {
    std::vector<std::string> lines;
    for (std::string line; nextLine(line);)
      lines.push_back(std::move(line));
    return lines;
  }

  void killNow() { ::kill(pid_, SIGKILL); }

  // Waits for its end and gives its wait status.
  int wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    return status;
  }

 private:
  static std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& text : texts)
      out.push_back(text.data());
    out.push_back(nullptr);
    return out;
  }

  pid_t pid_ = -1;
  int output_ = -1;
  bool reaped_ = false;
  std::string buffer_;
};

}  // namespace zentavo::reliability
