/*
 * Spawns a program with posix_spawnp, ties its standard output to a close-on-exec pipe that this
 * object reads through a line buffer, and reaps it with waitpid. status_ caches the exit status,
 * so wait() and terminate() can be called again, and the destructor signals only a child not yet
 * reaped. runToEnd reads all output before waiting, so a child that fills the pipe is not left
 * blocked.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>

extern char** environ;

namespace zentavo::bench {
namespace {

// Copies environ into a map, then applies the overrides, so a name given in both gets the
// override's value. Entries without '=' are dropped, and the result comes out sorted by name.
std::vector<std::string> mergedEnvironment(const ChildProcess::Environment& overrides) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text(*entry);
    const auto equals = text.find('=');
    if (equals != std::string::npos)
      variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : overrides)
    variables[name] = value;
  std::vector<std::string> merged;
  for (const auto& [name, value] : variables)
    merged.push_back(name + "=" + value);
  return merged;
}

// The pointers point into `texts`, which must outlive them and must not reallocate. The trailing
// nullptr ends the array, as the spawn call requires.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (auto& text : texts)
    result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Environment& environment) {
  if (argv.empty())
    throw std::invalid_argument("no program to start");
  int fds[2];
  // O_CLOEXEC keeps both ends out of the child except through the dup2 onto its standard output.
  // The read end therefore reaches end of file once the child's copies of that output are closed.
  if (pipe2(fds, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);

  std::vector<std::string> arguments = argv;
  std::vector<std::string> variables = mergedEnvironment(environment);
  auto argumentPointers = pointers(arguments);
  auto variablePointers = pointers(variables);
  const int failure = posix_spawnp(&pid_, arguments[0].c_str(), &actions, nullptr,
                                   argumentPointers.data(), variablePointers.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (failure != 0) {
    ::close(fds[0]);
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(failure));
  }
  output_ = fds[0];
}

ChildProcess::~ChildProcess() {
  if (!status_)
    terminate();
  if (output_ >= 0)
    ::close(output_);
}

bool ChildProcess::fill() {
  char chunk[4096];
  for (;;) {
    // Returns true after appending at least one byte. End of file, or any error other than EINTR,
    // returns false.
    const ssize_t n = ::read(output_, chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(n));
      return true;
    }
    if (n == 0)
      return false;
    if (errno != EINTR)
      return false;
  }
}

std::optional<std::string> ChildProcess::readLine() {
  for (;;) {
    const auto end = buffer_.find('\n');
    if (end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    if (!fill()) {
      if (buffer_.empty())
        return std::nullopt;
      // Output that ends without a newline is returned once, as a last line.
      return std::exchange(buffer_, std::string());
    }
  }
}

std::string ChildProcess::readAll() {
  while (fill()) {
  }
  return std::exchange(buffer_, std::string());
}

int ChildProcess::wait() {
  if (status_)
    return *status_;
  int raw = 0;
  while (::waitpid(pid_, &raw, 0) < 0) {
    if (errno != EINTR) {
      status_ = -1;
      return *status_;
    }
  }
  // For example, exit(3) gives 3 and death by SIGTERM (15) gives 143. A waitpid failure other than
  // EINTR is cached as -1.
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return *status_;
}

int ChildProcess::terminate() {
  if (!status_)
    ::kill(pid_, SIGTERM);
  return wait();
}

std::pair<int, std::string> runToEnd(const std::vector<std::string>& argv,
                                     const ChildProcess::Environment& environment) {
  ChildProcess child(argv, environment);
  std::string output = child.readAll();
  return {child.wait(), std::move(output)};
}

}  // namespace zentavo::bench
