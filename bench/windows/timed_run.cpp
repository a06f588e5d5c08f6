// timed_run.exe WARM_UP PROGRAM [ARGUMENTS...]: once the warm-up program has run, starts
// PROGRAM as a shell would, waits for it to end and prints one line:
//   elapsed_ms=T peak_working_set=BYTES peak_after_exit=BYTES exit_code=N
// elapsed_ms runs from CreateProcess until the process has ended. The peak working set is
// GetProcessMemoryInfo's PeakWorkingSetSize. Wine often answers 0 for a process that has
// ended (its Unix process is gone), so it is polled every 5 ms while the process runs and
// asked once more after its end (peak_after_exit); peak_working_set is the largest answer.
// Being a high-water mark, it misses at most what grew in the last 5 ms.
// Exits 3 when the program does not end in time (it is then terminated), 2 when it cannot
// be started.
#include <windows.h>
#include <psapi.h>

#include <cstdio>

#include "bench/windows/launch.h"

namespace {

constexpr DWORD time_limit_ms = 180000;
constexpr DWORD memory_poll_ms = 5;

SIZE_T peak_working_set(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  return GetProcessMemoryInfo(process, &counters, sizeof counters) ? counters.PeakWorkingSetSize : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: timed_run WARM_UP PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  if (!warm_up(argv[1])) {
    std::fprintf(stderr, "timed_run: cannot run the warm-up program\n");
    return 2;
  }
  const double started = now_ms();
  PROCESS_INFORMATION process = start_program(command_line(argc - 2, argv + 2));
  if (!process.hProcess) {
    std::fprintf(stderr, "timed_run: cannot start the program\n");
    return 2;
  }
  SIZE_T peak = 0;
  DWORD waited = WAIT_TIMEOUT;
  while (waited == WAIT_TIMEOUT && now_ms() - started < time_limit_ms) {
    const SIZE_T seen = peak_working_set(process.hProcess);
    if (seen > peak) peak = seen;
    waited = WaitForSingleObject(process.hProcess, memory_poll_ms);
  }
  const double elapsed = now_ms() - started;
  const SIZE_T after_exit = peak_working_set(process.hProcess);
  if (after_exit > peak) peak = after_exit;
  int rc = 0;
  DWORD exit_code = 0;
  if (waited != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 3);
    std::fprintf(stderr, "timed_run: the program did not end within %lu ms\n", time_limit_ms);
    rc = 3;
  }
  GetExitCodeProcess(process.hProcess, &exit_code);
  std::printf("elapsed_ms=%.3f peak_working_set=%llu peak_after_exit=%llu exit_code=%lu\n", elapsed,
              static_cast<unsigned long long>(peak), static_cast<unsigned long long>(after_exit),
              exit_code);
  std::fflush(stdout);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return rc;
}
