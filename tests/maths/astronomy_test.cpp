// Astronomy against the worked examples of the literature the series come from, with
// tolerances that fit the shortened series.
#include <gtest/gtest.h>

#include <cmath>

#include "maths/astronomy.h"

namespace tav {
namespace {

double Hours(double h, double m, double s) { return h + m / 60 + s / 3600; }
double Degrees(double d, double m, double s) {
    return d < 0 || (d == 0 && m < 0) ? d - m / 60 - s / 3600 : d + m / 60 + s / 3600;
}
// Julian centuries from J2000.0 of a Julian date.
double CenturiesOf(double jd) { return (jd - 2451545.0) / 36525; }

TEST(AstronomicalTime, CalendarAndJulianDates) {
    EXPECT_EQ(JulianDayNumber(1, 1, 2000), 2451545);
    EXPECT_EQ(JulianDayNumber(1, 3, 2000), 2451605); // the leap day counted
    EXPECT_EQ(JulianDayNumber(15, 10, 1582), 2299161);
    EXPECT_DOUBLE_EQ(JulianDateFromUnix(0), 2440587.5);
    EXPECT_DOUBLE_EQ(JulianDateFromUnix(946728000), 2451545.0);
    EXPECT_DOUBLE_EQ(JulianCenturiesJ2000(1, 1, 2000, 12, 0, 0), 0);
    EXPECT_DOUBLE_EQ(JulianCenturiesJ2000(1, 1, 2100, 12, 0, 0), 1);
}

TEST(AstronomicalTime, SiderealTime) {
    // Greenwich mean sidereal time, 1987 April 10 at 0h and at 19h21m UT.
    EXPECT_NEAR(LocalSiderealTime(10, 4, 1987, 0, 0, 0, 0), Hours(13, 10, 46.3668), 1e-6);
    EXPECT_NEAR(LocalSiderealTime(10, 4, 1987, 19, 21, 0, 0), Hours(8, 34, 57.0896), 1e-6);
    // The rounded constants give 18.6973745589 at J2000.0, not 18.697374558.
    EXPECT_NEAR(LocalSiderealTime(1, 1, 2000, 12, 0, 0, 0), 18.6973745589, 1e-10);
    EXPECT_NEAR(SiderealTimeFromUnix(946728000, 0), 18.697374558, 1e-9);
    EXPECT_NEAR(SiderealTimeFromUnix(946728000, 15), 19.697374558, 1e-9);
    EXPECT_NEAR(SiderealTimeFromUnix(946728000, 90), 0.697374558, 1e-9); // wraps past 24
    // A west longitude before J2000.0 (a negative angle on the way) stays in 0..24.
    for (double longitude : {-179.9, -120.0, -0.5}) {
        const double h = LocalSiderealTime(3, 1, 1950, 2, 0, 0, longitude);
        EXPECT_GE(h, 0);
        EXPECT_LT(h, 24);
    }
}

TEST(Ephemeris, SunMoonAndVenusAgainstWorkedExamples) {
    double ra = 0, dec = 0;
    // The Sun, 1992 October 13 at 0h: 13h13m31.4s, -7 deg 47' 06".
    ComputeBodyPosition(8, CenturiesOf(2448908.5), 0, 0, ra, dec);
    EXPECT_NEAR(ra * 15, Hours(13, 13, 31.4) * 15, 0.001);
    EXPECT_NEAR(dec, Degrees(-7, 47, 6), 0.001);
    // The Moon from the Earth's centre, 1992 April 12 at 0h: 134.688470, +13.768368 deg.
    GeocentricMoonPosition(CenturiesOf(2448724.5), ra, dec);
    EXPECT_NEAR(ra * 15, 134.688470, 0.2);
    EXPECT_NEAR(dec, 13.768368, 0.2);
    // Venus, 1992 December 20 at 0h: 21h04m41.454s, -18 deg 53' 16.84".
    ComputeBodyPosition(2, CenturiesOf(2448976.5), 0, 0, ra, dec);
    EXPECT_NEAR(ra * 15, Hours(21, 4, 41.454) * 15, 0.05);
    EXPECT_NEAR(dec, Degrees(-18, 53, 16.84), 0.05);
}

TEST(Ephemeris, BodyNumbersAndTheMoonsParallax) {
    const double T = CenturiesOf(2448724.5);
    double ra0 = 0, dec0 = 0, ra = 0, dec = 0;
    ComputeBodyPosition(0, T, 40, 3, ra0, dec0);
    for (int body : {9, -1}) {
        ComputeBodyPosition(body, T, 40, 3, ra, dec);
        EXPECT_EQ(ra, ra0);
        EXPECT_EQ(dec, dec0);
    }
    // On the meridian at the equator the right ascension is unchanged; near the horizon
    // the parallax moves the Moon by up to about a degree.
    double raG = 0, decG = 0;
    GeocentricMoonPosition(T, raG, decG);
    ComputeBodyPosition(0, T, 0, raG, ra, dec);
    EXPECT_NEAR(ra, raG, 1e-9);
    ComputeBodyPosition(0, T, 0, raG + 6, ra, dec);
    const double shift = std::hypot((ra - raG) * 15, dec - decG);
    EXPECT_GT(shift, 0.5);
    EXPECT_LT(shift, 1.1);
    // A planet's right ascension stays in 0..24 whatever the parallax does.
    for (int body = 1; body <= 7; ++body)
        for (double lst : {0.0, 6.0, 23.99}) {
            ComputeBodyPosition(body, 0.2, -33, lst, ra, dec);
            EXPECT_GE(ra, 0);
            EXPECT_LT(ra, 24);
        }
}

TEST(StarCatalogue, AccurateRowsMatchTheirPublishedPositions) {
    BuildStarCatalogue();
    BuildStarCatalogue(); // a second call adds nothing
    ASSERT_EQ(StarCount, 83);
    struct Published {
        const char16_t* name;
        double ra, dec; // J2000.0, degrees
    };
    const Published stars[] = {
        {u"Vega", Hours(18, 36, 56.336) * 15, Degrees(38, 47, 1.28)},
        {u"Sirius", Hours(6, 45, 8.917) * 15, Degrees(-16, 42, 58.02)},
        {u"Arcturus", Hours(14, 15, 39.672) * 15, Degrees(19, 10, 56.67)},
        {u"Betelgeuse", Hours(5, 55, 10.305) * 15, Degrees(7, 24, 25.43)},
        {u"Rigel", Hours(5, 14, 32.272) * 15, Degrees(-8, 12, 5.90)},
        {u"Procyon", Hours(7, 39, 18.119) * 15, Degrees(5, 13, 29.96)},
        {u"Capella", Hours(5, 16, 41.359) * 15, Degrees(45, 59, 52.77)},
        {u"Altair", Hours(19, 50, 46.999) * 15, Degrees(8, 52, 5.96)},
        {u"Deneb", Hours(20, 41, 25.915) * 15, Degrees(45, 16, 49.22)},
        {u"Spica", Hours(13, 25, 11.579) * 15, Degrees(-11, 9, 40.75)},
        {u"Antares", Hours(16, 29, 24.459) * 15, Degrees(-26, 25, 55.21)},
        {u"Aldebaran", Hours(4, 35, 55.239) * 15, Degrees(16, 30, 33.49)},
        {u"Canopus", Hours(6, 23, 57.110) * 15, Degrees(-52, 41, 44.38)},
        {u"Polaris", Hours(2, 31, 49.09) * 15, Degrees(89, 15, 50.8)},
    };
    for (const Published& p : stars) {
        const StarRecord* found = nullptr;
        for (int i = 0; i < StarCount; ++i)
            if (StarCatalogue[i].name == p.name)
                found = &StarCatalogue[i];
        ASSERT_NE(found, nullptr);
        EXPECT_NEAR(found->ra, p.ra, 0.01) << "RA";
        EXPECT_NEAR(found->dec, p.dec, 0.01) << "Dec";
    }
}

TEST(StarCatalogue, PrecessionWithProperMotion) {
    double ra = 0, dec = 0;
    // No time, no motion: the input, brought into 0..24 hours.
    PrecessStar(5.5, -20, 0, 0, 0, ra, dec);
    EXPECT_NEAR(ra, 5.5, 1e-12);
    EXPECT_NEAR(dec, -20, 1e-12);
    // Theta Persei carried from J2000.0 to 2028 November 13.19 with its proper motion:
    // 2h46m11.331s, +49 deg 20' 54.54".
    PrecessStar(Hours(2, 44, 11.986), Degrees(49, 13, 42.48), 0.03425 * 15, -0.0895,
                CenturiesOf(2462088.69), ra, dec);
    EXPECT_NEAR(ra * 15, Hours(2, 46, 11.331) * 15, 1.0 / 3600);
    EXPECT_NEAR(dec, Degrees(49, 20, 54.54), 1.0 / 3600);
    // Polaris a quarter century on stays below the pole and in 0..24 hours.
    PrecessStar(37.95456 / 15, 89.264109, 0.19893, -0.0156, 0.25, ra, dec);
    EXPECT_LT(dec, 90);
    EXPECT_GE(ra, 0);
    EXPECT_LT(ra, 24);
}

TEST(Horizon, AzimuthFromNorthAndRefractionAboveMinusOneDegree) {
    double alt = 0, az = 0;
    // On the meridian due south.
    EquatorialToHorizontal(6, -10, 50, 6, alt, az);
    EXPECT_NEAR(az, 180, 1e-9);
    EXPECT_GT(alt, 30); // 30 degrees true, lifted a little by refraction
    EXPECT_LT(alt, 30.1);
    // At the equator an hour angle of 90.5 degrees puts a star at -0.5 true: lifted; just
    // past 91 degrees it stands below -1 true, where no refraction applies.
    EquatorialToHorizontal(0, 0, 0, 90.5 / 15, alt, az);
    EXPECT_GT(alt, -0.5);
    EquatorialToHorizontal(0, 0, 0, 91.01 / 15, alt, az);
    EXPECT_NEAR(alt, -1.01, 1e-9);
}

} // namespace
} // namespace tav
