// The way of the body records to the RAW file: with worker threads a write
// that fails still reaches the run as the error the one-thread stream
// raises, and records handed over after it are not written.

#include "generator/RecordStream.h"
#include "fieldbook/RawRecords.h"

#include "geodesy/TGeoid.h"
#include "platform/IoError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace satrove {
namespace {

TEST(RecordStream, FullDiskRaisesTheErrorWithAnyThreadCount) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    const TGeoid noGrid;
    for (int threads : {1, 2, 4}) {
        TRawFile file("/dev/full");
        TRecordStream records(file, PlaneSystem(ProjectionParameters{}), noGrid, threads);
        try {
            for (int i = 0; i < 100000; ++i)
                records.Record(QualityRecord(12, 1.6, i));
            records.Finish();
            file.Close();
            FAIL() << "writing to a full device succeeded with " << threads << " threads";
        } catch (const IoError& e) {
            EXPECT_EQ(e.Path(), "/dev/full");
            EXPECT_EQ(e.Reason(), SystemErrorText(ENOSPC));
        }
    }
}

} // namespace
} // namespace satrove
