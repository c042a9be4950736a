#include "sensors/SensorRecords.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <thread>

namespace
{
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct RmcCase {
    const char* line;
    bool complete; // Parse reached the date field
    int hour, minute, second, valid;
    double latitudeDegrees, longitudeDegrees, speedKmh, course;
    int day, month, year;
    int64_t time; // seconds since the epoch, Asia/Seoul
};

TEST(CGPSData, ParseTable)
{
    const RmcCase cases[] = {
        {"G$GPRMC,123519,A,3733.9629,N,12658.6758,E,010.0,084.4,230394", true, 21, 35, 19, 1,
         37.566048333, 126.977930, 18.52, 84.4, 23, 3, 94, 764426119},
        // Trailing fields and a checksum are ignored.
        {"G$GPRMC,123519.00,A,3733.9629,N,12658.6758,E,010.0,084.4,230394,003.1,W*6A", true, 21, 35,
         19, 1, 37.566048333, 126.977930, 18.52, 84.4, 23, 3, 94, 764426119},
        // Southern and western fixes; an empty hemisphere also negates.
        {"GXGPRMC,000000,V,3352.1234,S,15112.5678,W,0,0,010100", true, 9, 0, 0, 0, -33.868723333,
         -151.209463333, 0, 0, 1, 1, 0, 946684800},
        {"G$GPRMC,000000,A,3352.1234,,15112.5678,,0,0,010100", true, 9, 0, 0, 1, -33.868723333,
         -151.209463333, 0, 0, 1, 1, 0, 946684800},
        // Hour 15 UTC is 24 here: the fix falls at midnight of the next day.
        {"G$GPRMC,150000,A,0,N,0,E,0,0,150413", true, 24, 0, 0, 1, 0, 0, 0, 0, 15, 4, 13,
         1366038000},
        // Every field empty: parsed to the end, hour 9.
        {"G$GPRMC,,,,,,,,,", true, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 943920000},
        // Truncated sentences keep what they reached and no time.
        {"G$GPRMC,123519,A", false, 21, 35, 19, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {"G$GPRMC,123519,A,3733.9629,N,12658.6758", false, 21, 35, 19, 1, 37.566048333, 126.977930,
         0, 0, 0, 0, 0, 0},
        {"G$GPRMC", false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        // Short groups, junk numbers, leading commas.
        {",,G$GPRMC,1,A,abc,N,12x,E,1e1,-5,1", true, 10, 0, 0, 1, 0, 0.2, 18.52, -5, 1, 0, 0,
         0 /* not checked */},
    };
    for (const RmcCase& c : cases) {
        SCOPED_TRACE(c.line);
        CGPSData fix;
        EXPECT_EQ(fix.Parse(c.line), c.complete);
        EXPECT_EQ(fix.m_hour, c.hour);
        EXPECT_EQ(fix.m_minute, c.minute);
        EXPECT_EQ(fix.m_second, c.second);
        EXPECT_EQ(fix.m_valid, c.valid);
        EXPECT_NEAR(fix.GetLatitude(), c.latitudeDegrees, 1e-6);
        EXPECT_NEAR(fix.GetLongitude(), c.longitudeDegrees, 1e-6);
        EXPECT_NEAR(fix.GetSpeed(), c.speedKmh, 1e-4);
        EXPECT_NEAR(fix.m_course, c.course, 1e-4);
        EXPECT_EQ(fix.m_day, c.day);
        EXPECT_EQ(fix.m_month, c.month);
        EXPECT_EQ(fix.m_year, c.year);
        if (c.time != 0 || !c.complete) {
            EXPECT_EQ(fix.m_time, c.time);
        }
    }
}

TEST(CGPSData, SingleViewsAndDegrees)
{
    const CGPSData fix("G$GPRMC,123519,A,3733.9629,N,12658.6758,E,010.0,084.4,230394");
    EXPECT_EQ(fix.m_speed, static_cast<double>(static_cast<float>(10.0 * 1.852)));
    EXPECT_EQ(fix.m_course, static_cast<double>(84.4f));
    EXPECT_DOUBLE_EQ(fix.m_latitude, 3733.9629);

    const std::pair<double, double> degrees[] = {
        {0, 0},
        {3733.9629, 37.566048333},
        {-3733.9629, -37.566048333},
        {12658.6758, 126.97793},
        {5960.0, 60.0},
        {-30.0, -0.5},
    };
    for (const auto& [value, expected] : degrees)
        EXPECT_NEAR(CGPSData::ToDegrees(value), expected, 1e-6) << value;
    EXPECT_TRUE(std::isnan(CGPSData::ToDegrees(kNaN)));
}

TEST(CGPSData, LongAndUnterminatedLines)
{
    // A terminator inside the view ends the sentence.
    const char withNul[] = "G$GPRMC,123519,A\0,3733.9629,N,12658.6758,E,1,1,230394";
    CGPSData cut;
    EXPECT_FALSE(cut.Parse(std::string_view(withNul, sizeof withNul - 1)));
    EXPECT_EQ(cut.m_valid, 1);
    EXPECT_EQ(cut.m_latitude, 0.0);

    // Past 1023 bytes the line is cut: padding pushes the date field's comma
    // out.
    std::string longLine = "G$GPRMC,123519,A,3733.9629,N,12658.6758,E,010.0,084.4";
    longLine += std::string(1023 - longLine.size(), '0') + ",230394";
    ASSERT_GT(longLine.size(), 1023u);
    CGPSData fix("G$GPRMC,000000,A,1,N,1,E,1,1,010100");
    EXPECT_FALSE(fix.Parse(longLine));
    EXPECT_NEAR(fix.GetLatitude(), 37.566048333, 1e-6);
    EXPECT_EQ(fix.m_time, 0); // nothing left from the earlier sentence
    EXPECT_EQ(fix.m_day, 0);
}

TEST(CTextData, DispatchRules)
{
    CTextData data;
    const std::string rmc = "G$GPRMC,123519,A,3733.9629,N,12658.6758,E,010.0,084.4,230394";
    auto send = [&](const std::string& line, int positionMs) {
        data.OnSensorLine(line.c_str(), static_cast<int>(line.size()), positionMs);
    };
    send(rmc, 0);
    send("GXGPRMC,000000,V,,,,,,,", 0);       // any byte at position 1
    send("$GPRMC,123519,A,1,N,1,E,1,1,1", 0); // no type byte
    send("G$GPGGA,123519,4807.038,N", 0);     // not RMC
    send("G$GPRM", 0);
    send("X", 0);
    send("", 0);
    data.OnSensorLine(nullptr, 5, 0);
    EXPECT_EQ(data.gpsCount(), 2u);
    CGPSData last;
    ASSERT_TRUE(data.lastFix(last));
    EXPECT_EQ(last.m_valid, 0);

    // One sample per whole second of position.
    const std::string m1("M\x80\x80\x80", 4), m2("M\x00\xff\x7f", 4);
    send(m1, 999);                           // dropped: first second
    send(m2, 1000);                          // sample 0
    send(m1, 1500);                          // dropped
    send(m1, 2000);                          // sample 1
    send(m2, 5000);                          // catch-up after a jump: sample 2
    send(m1, 5000);                          // sample 3
    send(m1, 1000);                          // backward jump: dropped
    send(std::string("M\x80\x80", 3), 9000); // too short
    send(std::string("M\x80\x80\x80 trailing", 12), -1000);
    const CTextData::Snapshot snap = data.snapshot();
    ASSERT_EQ(snap.gsensor.size(), 4u);
    EXPECT_EQ(snap.gsensor[0].m_x, 128);
    EXPECT_EQ(snap.gsensor[0].m_y, -127);
    EXPECT_EQ(snap.gsensor[0].m_z, 1);
    EXPECT_EQ(snap.gsensor[1].m_x, 0);
    EXPECT_EQ(snap.gsensor[2].m_x, 128);
    EXPECT_EQ(snap.gsensor[3].m_value, 0);
    EXPECT_EQ(snap.gps.size(), 2u);
    EXPECT_EQ(snap.gps[0].m_hour, 21);

    data.clear();
    EXPECT_EQ(data.gpsCount(), 0u);
    EXPECT_EQ(data.gsensorCount(), 0u);
    EXPECT_FALSE(data.lastFix(last));
}

// The player's worker appends while the UI thread reads: every snapshot sees
// whole records (run under ThreadSanitizer too).
TEST(CTextData, AppendWhileReading)
{
    CTextData data;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        const std::string rmc = "G$GPRMC,123519,A,3733.9629,N,12658.6758,E,010.0,084.4,230394";
        const std::string m("M\x80\x81\x82", 4);
        for (int i = 0; i < 2000; ++i) {
            CTextData::OnTextLine(&data, rmc.c_str(), static_cast<int>(rmc.size()), i * 1000);
            CTextData::OnTextLine(&data, m.c_str(), 4, (i + 1) * 1000);
        }
        done = true;
    });
    size_t seen = 0;
    while (!done) {
        const CTextData::Snapshot snap = data.snapshot();
        EXPECT_GE(snap.gps.size(), seen);
        seen = snap.gps.size();
        if (!snap.gps.empty()) {
            ASSERT_EQ(snap.gps.back().m_time, 764426119);
        }
        if (!snap.gsensor.empty()) {
            ASSERT_EQ(snap.gsensor.back().m_z, -2);
        }
    }
    worker.join();
    EXPECT_EQ(data.gpsCount(), 2000u);
    EXPECT_EQ(data.gsensorCount(), 2000u);
}
} // namespace
