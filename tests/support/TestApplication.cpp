/*
 * Creates one QCoreApplication for the whole process, but only when none exists yet.
 */
#include "tests/support/TestApplication.h"

#include <QCoreApplication>

void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    // These are static because the application object keeps using argc and argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "vidora_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}
