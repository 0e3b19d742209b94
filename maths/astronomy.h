// Astronomy for the RP2350 boards: astronomical time scales, low-precision positions of
// the Sun, the Moon and the planets, a catalogue of named stars and deep-sky objects
// carried to the date of observation, and the LOCATION, ASTRO and STAR statements. The
// simulated GPS uses the time functions for GPS(JULIAN) and GPS(SIDEREAL).
#pragma once
#include "core/text.h"

#include <cstdint>
#include <string_view>

namespace tav {

// ---- Time ----
// Unix time (seconds since 1970-01-01 00:00:00 UTC) to its Julian date.
double JulianDateFromUnix(int64_t t);
// The local sidereal time in hours (0 to 24) at Unix time t and a longitude (degrees, east
// positive), by the USNO approximation.
double SiderealTimeFromUnix(int64_t t, double longitude);
// The Julian Day Number of a Gregorian date.
int64_t JulianDayNumber(int64_t day, int64_t month, int64_t year);
// Julian centuries since J2000.0 at a UTC date and time.
double JulianCenturiesJ2000(int64_t day, int64_t month, int64_t year, int64_t hour,
                            int64_t minute, int64_t second);
// The local sidereal time in hours at a UTC date and time and a longitude.
double LocalSiderealTime(int64_t day, int64_t month, int64_t year, int64_t hour,
                         int64_t minute, int64_t second, double longitude);

// ---- Sun, Moon and planets ----
// body: 0 Moon, 1 Mercury ... 7 Neptune, 8 Sun (any other number is the Moon). T in Julian
// centuries from J2000.0, latitude in degrees, lst in hours. Right ascension in hours
// (0 to 24) and declination in degrees of date, topocentric for the Moon and planets.
void ComputeBodyPosition(int body, double T, double latitude, double lst, double& ra,
                         double& dec);

// The Moon from the Earth's centre (no parallax), in the same units.
void GeocentricMoonPosition(double T, double& ra, double& dec);

// ---- Stars and deep-sky objects ----
struct StarRecord {
    Text name;
    double ra = 0;    // degrees, J2000.0
    double dec = 0;   // degrees, J2000.0
    double pmRa = 0;  // arcseconds of right-ascension angle per year
    double pmDec = 0; // arcseconds per year
};
constexpr int kStarCatalogueRoom = 91;
extern StarRecord StarCatalogue[kStarCatalogueRoom];
extern int StarCount; // 0 until the catalogue is built, then 83

void BuildStarCatalogue();
void AddStar(std::u16string_view name, double raDeg, double decDeg, double pmRa, double pmDec);
// A J2000.0 position carried by its proper motion and precessed to T.
void PrecessStar(double raHours, double decDeg, double pmRa, double pmDec, double T,
                 double& ra, double& dec);

// ---- Statements ----
// Altitude (degrees, with refraction) and azimuth (degrees from north through east).
void EquatorialToHorizontal(double raHours, double decDeg, double latDeg, double lstHours,
                            double& alt, double& az);

// The stored observer of LOCATION: kept for the whole run of Tavrino (no run clears it).
struct ObserverLocation {
    int64_t LocationDay = 0, LocationMonth = 0, LocationYear = 0;
    int64_t LocationHour = 0, LocationMinute = 0, LocationSecond = 0;
    double LocationLatitude = 0;  // degrees, north positive
    double LocationLongitude = 0; // degrees, east positive
    int LocationValid = 0;        // 1 after the first LOCATION that succeeded
};
extern ObserverLocation Location;

// LOCATION date$, lat, long [, sidereal]
void CmdLocation(std::u16string_view text);
// ASTRO (useGps 0) and STAR (useGps 1): the text after the keyword.
void CmdAstro(int useGps, std::u16string_view text);

} // namespace tav
