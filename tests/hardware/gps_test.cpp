// The simulated GPS receiver: its movement along the track, the time zone of OPEN ... AS
// GPS, and the GPS window's Set and status text.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/ids.h"
#include "core/settings_record.h"
#include "hardware/com_ports.h"
#include "hardware/gps.h"
#include "hardware/hardware.h"
#include "interpreter/variables.h"
#include "language/simulated_clock.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "support/statement.h"

using namespace tav;

namespace {

// Milliseconds, as the seconds * 1000 in Travel shows. No test winds it back, so a test may rely
// on differences but not on the absolute value.
int64_t FakeNow = 100000;

// The tests work directly on the global Settings.Board and the Gps globals, so the board record is
// copied before each test and put back afterwards, and the globals return to zero both times.
class Gps : public ::testing::Test {
protected:
  void SetUp() override {
    HeadlessResetUi();
    // The lambda reads the variable at each call, so adding to FakeNow moves the simulated clock
    // at once, without real waiting.
    SetClockSourceForTests([] { return FakeNow; });
    saved = Settings.Board;
    GpsMoving = 0;
    GpsLastAdvance = 0;
    GpsComPort = 0;
    GpsTimeZone = 0;
    ResetVariables(false);
  }
  void TearDown() override {
    Settings.Board = saved;
    GpsMoving = 0;
    GpsLastAdvance = 0;
    GpsComPort = 0;
    GpsTimeZone = 0;
    SetClockSourceForTests(nullptr);
    HeadlessResetUi();
  }
  // Moving from (lat, lon) at speed knots along track for seconds.
  static void Travel(double lat, double lon, double speed, double track, double seconds) {
    BoardSettings& b = Settings.Board;
    b.GpsLatitude = lat, b.GpsLongitude = lon, b.GpsSpeed = speed, b.GpsTrack = track;
    GpsMoving = 1;
    // Sets the starting time only. With GpsLastAdvance still 0, the time already on the clock must
    // not count as travel; the second call then sees just the requested seconds.
    AdvanceGpsNow();
    FakeNow += int64_t(seconds * 1000);
    AdvanceGpsNow();
  }
  BoardSettings saved;
};

} // namespace

TEST_F(Gps, MovesAlongTheTrackAtTheSpeed) {
  // 10 knots is 5.14444 m/s, so a minute covers 308.6664 m, and at 111320 m to a degree that is
  // about 0.002773 degrees. The same step fits longitude because the eastward cases lie on the
  // equator.
  const double step = 10 * 0.514444 * 60 / 111320; // 10 knots for a minute
  // The wrap case reaches 180.001773, which must read -179.998227. The pole cases would cover
  // 0.0277 degrees in 600 seconds, well past the 0.001 left before the limit.
  struct Case {
    double lat, lon, track, seconds, wantLat, wantLon;
  } cases[] = {
      {51.0, 0.0, 0, 60, 51.0 + step, 0.0},   // north
      {0.0, 10.0, 90, 60, 0.0, 10.0 + step},  // east at the equator
      {0.0, 179.999, 90, 60, 0.0, 179.999 + step - 360}, // on across 180
      {89.899, 0.0, 0, 600, 89.9, 0.0},       // the pole stops it at 89.9
      {-89.899, 0.0, 180, 600, -89.9, 0.0},
  };
  for (const Case& c : cases) {
    Travel(c.lat, c.lon, 10, c.track, c.seconds);
    EXPECT_NEAR(Settings.Board.GpsLatitude, c.wantLat, 1e-9) << c.lat << "," << c.lon;
    EXPECT_NEAR(Settings.Board.GpsLongitude, c.wantLon, 1e-9) << c.lat << "," << c.lon;
  }
  // Not moving, or no speed: the place stays, but the time is used up.
  Travel(10, 10, 10, 0, 0);
  GpsMoving = 0;
  FakeNow += 60000;
  // Uses up the minute while standing still. If it left the time base alone, the next call, with
  // GpsMoving on again, would jump about 0.0028 degrees north.
  AdvanceGpsNow();
  GpsMoving = 1;
  AdvanceGpsNow();
  EXPECT_EQ(Settings.Board.GpsLatitude, 10);
}

TEST_F(Gps, TimeZoneShiftsDateAndTimeOnly) {
  // Has to come before GpsComPort is set, since a port of 0 is what makes GPS() refuse.
  EXPECT_EQ(test::StatementMessage(u"x = GPS(TIME)"), u"GPS not activated");
  GpsComPort = 1;
  GpsTimeZone = 2;
  // The second can change while the two statements run, so the results are held against readings
  // taken before and after them.
  const int64_t before = CurrentUtcDate();
  ASSERT_EQ(test::StatementMessage(u"t$ = GPS(TIME)"), u"");
  ASSERT_EQ(test::StatementMessage(u"j = GPS(JULIAN)"), u"");
  const int64_t after = CurrentUtcDate();
  const Text shown = FindVariable(u"T$")->text;
  // Two hours of time zone are 7200 seconds on top of UTC.
  EXPECT_TRUE(shown == FormatClockTime(before + 7200) || shown == FormatClockTime(after + 7200))
      << TextToUtf8(shown);
  const double julian = FindVariable(u"J")->number;
  // 2440587.5 is the Julian date of 1 January 1970, 00:00 UTC. No 7200 is added here: the Julian
  // date stays in UTC whatever the zone.
  EXPECT_GE(julian, double(before) / 86400 + 2440587.5);
  EXPECT_LE(julian, double(after) / 86400 + 2440587.5);
}

TEST_F(Gps, WindowSetReadsTheBoxesAndTheStatusTellsTheConnection) {
  ASSERT_GE(OpenWindow(WindowMain, 0, 0, 800, 600, u"main", 0), 0);
  ShowGpsWindow(1);
  ASSERT_TRUE(WindowExists(WindowGps));
  EXPECT_EQ(GetGadgetText(GadgetGpsLatitude), u"51.477900");
  // Each box takes a different path: 95 is limited to 90, a word that is no number reads as 0, and
  // -90 wraps round to 270.
  SetGadgetText(GadgetGpsLatitude, u"95");
  SetGadgetText(GadgetGpsLongitude, u"west");
  SetGadgetText(GadgetGpsTrack, u"-90");
  SetGadgetText(GadgetGpsSpeed, u"12.5");
  SetGadgetState(GadgetGpsFix, 0);
  SetGadgetState(GadgetGpsMoving, 1);
  ApplyGpsWindowValues();
  const BoardSettings& b = Settings.Board;
  EXPECT_EQ(b.GpsLatitude, 90);
  EXPECT_EQ(b.GpsLongitude, 0);
  EXPECT_EQ(b.GpsTrack, 270);
  EXPECT_EQ(b.GpsSpeed, 12.5);
  EXPECT_EQ(b.GpsFix, 0);
  EXPECT_EQ(GpsMoving, 1);
  const Text status = GetGadgetText(GadgetGpsStatus);
  EXPECT_NE(status.find(u"    NO FIX (GPS(VALID) = 0)\nNow at 90.000000, 0.000000\nNot connected: "
                        u"type OPTION GPS GP4, GP5 at the prompt"),
            Text::npos)
      << TextToUtf8(status);
  GpsComPort = 2;
  // The port was changed behind the window's back, so the status text has to be rebuilt by hand.
  RefreshGpsStatus();
  EXPECT_NE(GetGadgetText(GadgetGpsStatus).find(u"\nOPEN \"COM2:\" AS GPS (this run)"), Text::npos);
  // Moving: the timer brings the position boxes along.
  SetGadgetText(GadgetGpsLatitude, u"0");
  ApplyGpsWindowValues();
  FakeNow += 60000;
  GpsTimerTick();
  EXPECT_NE(GetGadgetText(GadgetGpsLongitude), u"0.000000");
  ShowGpsWindow(0);
  EXPECT_FALSE(IsWindowVisible(WindowGps));
}
