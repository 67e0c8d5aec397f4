/*
 * Checks that DosQuerySysInfo gives the boot drive as a number counted from A as 1, taken from
 * KORVI_BOOT_DRIVE in either case of letter or C when unset.
 */
#include <gtest/gtest.h>

#include "platform/api/doscalls.h"
#include "support/scoped_env.h"

namespace {

using korvi_test::ScopedEnv;

ULONG boot_drive_number() {
  ULONG drive = 0;
  EXPECT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &drive, sizeof drive), 0u);
  return drive;
}

TEST(DosQuerySysInfo, ReportsTheBootDriveAsANumber) {
  {
    ScopedEnv boot("KORVI_BOOT_DRIVE", std::nullopt);
    EXPECT_EQ(boot_drive_number(), 3u);
  }
  ScopedEnv boot("KORVI_BOOT_DRIVE", "a");
  EXPECT_EQ(boot_drive_number(), 1u);
}

TEST(DosQuerySysInfo, RefusesAShortBufferOrAnEmptyRange) {
  // The sevens show whether a refused call wrote anything: two values do not fit into one ULONG,
  // and the second range ends before it starts.
  ULONG values[2] = {7, 7};
  EXPECT_NE(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE + 1, values, sizeof values[0]), 0u);
  EXPECT_NE(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE - 1, values, sizeof values), 0u);
  EXPECT_EQ(values[0], 7u);
}

}  // namespace
