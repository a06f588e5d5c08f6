// child_times PROGRAM [ARGUMENTS...]: runs the program and prints what it cost, in
// microseconds, on one line: "WALL USER SYSTEM", then the program's exit status as its own.
// The CPU times are the child's own (wait4's resource usage), not this process's.
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

long long microseconds(const timeval& t) { return t.tv_sec * 1000000LL + t.tv_usec; }

long long monotonic_microseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: child_times PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  const long long start = monotonic_microseconds();
  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return 2;
  const long long wall = monotonic_microseconds() - start;
  std::printf("%lld %lld %lld\n", wall, microseconds(usage.ru_utime), microseconds(usage.ru_stime));
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
