#pragma once

// Held while the process keeps a clear password: the process is not dumpable (no core file, no
// ptrace attach by other processes of the user) and its core size limit is 0. Guards nest: the first
// one taken switches core dumps off, the last one released restores what was set before. Taken and
// released on one thread (the main thread).
class CoreDumpGuard
{
public:
    CoreDumpGuard();
    ~CoreDumpGuard();
    CoreDumpGuard(const CoreDumpGuard&) = delete;
    CoreDumpGuard& operator=(const CoreDumpGuard&) = delete;

    // How many guards are held now.
    static int held();
};
