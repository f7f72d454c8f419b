/*
 * Checks ExportAvailability::UnitExports against a table of unit versions and intervals. Export
 * starts at FirstFileExportVersion and stops once the interval reaches NoFileExportInterval. A
 * version of 0, from a unit that never reported one, never exports.
 */
#include "export/ExportAvailability.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    quint32 unitVersion;
    quint32 interval;
    bool exports;
};

TEST(ExportAvailability, FromTheFirstExportingVersionBelowTheLongInterval)
{
    const Case cases[] = {
        {Versions::FirstFileExportVersion - 1, 0, false},
        {Versions::FirstFileExportVersion, 0, true},
        {Versions::ViewerVersion, Versions::NoFileExportInterval - 1, true},
        {Versions::ViewerVersion, Versions::NoFileExportInterval, false},
        {0, 0, false}, // a unit that never reported its version
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportAvailability::UnitExports(c.unitVersion, c.interval), c.exports)
            << std::hex << c.unitVersion << " interval " << std::dec << c.interval;
}

} // namespace
