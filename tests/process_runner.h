#pragma once
// Runs a program as a separate process, as a script would, and collects its
// exit status, standard output and standard error.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace banyan::testing_support {

struct ProcessResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string ShellQuote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args) {
  // ctest runs cases in parallel: one stderr file per test process, removed
  // once read so that runs leave nothing behind.
  const std::string errFile =
      ::testing::TempDir() + "banyan_stderr_" + std::to_string(getpid()) + ".txt";
  std::string command = ShellQuote(program);
  for (const std::string& arg : args) command += " " + ShellQuote(arg);
  command += " 2>" + ShellQuote(errFile);
  ProcessResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  {
    std::ifstream err(errFile);
    result.err.assign(std::istreambuf_iterator<char>(err), {});
  }
  std::remove(errFile.c_str());
  return result;
}

}  // namespace banyan::testing_support
