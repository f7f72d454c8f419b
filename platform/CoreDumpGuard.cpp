/*
 * Counts nested guards in file-level state. Only the first constructor records the dumpable flag
 * and core limit and switches them off; only the last destructor puts them back.
 */
#include "platform/CoreDumpGuard.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace {

int g_held = 0;
int g_dumpableBefore = 1;
rlimit g_coreBefore = {};
bool g_coreKnown = false;

} // namespace

CoreDumpGuard::CoreDumpGuard()
{
    if (g_held++ > 0)
        return;
    const int dumpable = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
    g_dumpableBefore = dumpable >= 0 ? dumpable : 1;
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    g_coreKnown = ::getrlimit(RLIMIT_CORE, &g_coreBefore) == 0;
    if (g_coreKnown) {
        // Only the soft limit is lowered; the hard limit stays, so the old soft value can be
        // restored.
        rlimit none = g_coreBefore;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_CORE, &none);
    }
}

CoreDumpGuard::~CoreDumpGuard()
{
    if (--g_held > 0)
        return;
    if (g_coreKnown)
        ::setrlimit(RLIMIT_CORE, &g_coreBefore);
    ::prctl(PR_SET_DUMPABLE, g_dumpableBefore, 0, 0, 0);
}

int CoreDumpGuard::held()
{
    return g_held;
}
