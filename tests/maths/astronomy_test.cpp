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

// Every planet against an independent ephemeris across the century: apparent right
// ascension and declination of date for an observer at 48.85 N 2.35 E, computed offline
// from a full VSOP87-based theory. The mean elements hold each planet within half a
// degree; elements with a wrong rate drift by degrees within the century.
TEST(Ephemeris, PlanetsAgreeWithAReferenceEphemerisFrom1950To2050) {
    struct Moment {
        int64_t year, month, day, hour, minute;
        double place[7][2]; // Mercury ... Neptune: right ascension (h), declination
    } const moments[] = {
    {1950, 1, 1, 0, 0, {{20.1254, -21.473}, {21.2821, -15.154}, {12.2020, 1.424}, {20.6031, -19.221}, {11.4054, 6.023}, {6.1953, 23.694}, {13.1017, -5.310}}},
    {1958, 8, 20, 18, 0, {{10.1862, 6.215}, {8.5476, 19.323}, {3.0541, 14.815}, {13.6990, -9.407}, {17.2174, -21.745}, {9.0404, 17.529}, {14.0529, -10.668}}},
    {1966, 3, 5, 6, 0, {{0.0957, 2.559}, {20.3093, -14.284}, {23.8164, -2.026}, {5.4043, 23.016}, {23.3861, -6.014}, {11.2695, 5.597}, {15.3470, -16.595}}},
    {1974, 11, 11, 12, 0, {{13.9030, -9.273}, {15.1786, -17.152}, {14.4883, -14.410}, {22.6837, -9.766}, {7.3522, 21.665}, {13.8361, -10.775}, {16.4733, -20.232}}},
    {1983, 6, 30, 3, 0, {{5.7487, 23.375}, {9.6691, 15.002}, {6.0413, 24.108}, {16.0282, -19.828}, {13.7778, -8.278}, {16.2664, -21.197}, {17.8255, -22.154}}},
    {1991, 2, 14, 21, 0, {{21.1495, -18.483}, {23.4657, -4.852}, {4.3707, 23.842}, {8.6003, 19.430}, {20.2123, -20.148}, {18.8882, -23.209}, {19.1305, -21.731}}},
    {1999, 9, 9, 9, 0, {{11.2416, 6.657}, {9.2691, 8.380}, {16.1207, -22.760}, {2.1891, 11.666}, {3.0237, 14.528}, {21.0856, -17.419}, {20.2731, -19.469}}},
    {2008, 4, 25, 15, 0, {{2.9026, 17.668}, {1.5099, 8.002}, {7.6472, 23.455}, {19.5892, -21.650}, {10.2932, 12.545}, {23.4789, -4.183}, {21.7612, -13.816}}},
    {2016, 12, 1, 0, 0, {{17.8057, -25.802}, {19.6324, -23.980}, {21.2700, -17.351}, {13.0642, -5.517}, {17.1202, -21.567}, {1.3026, 7.578}, {22.7458, -8.887}}},
    {2024, 6, 15, 22, 30, {{5.7688, 24.525}, {5.8812, 23.812}, {2.2053, 12.168}, {4.2035, 20.413}, {23.3927, -6.015}, {3.5133, 18.759}, {0.0250, -1.214}}},
    {2033, 1, 20, 12, 0, {{20.5726, -20.875}, {23.2078, -4.522}, {15.2032, -16.809}, {20.9199, -17.980}, {6.1184, 22.517}, {5.8840, 23.648}, {0.9775, 4.543}}},
    {2041, 8, 8, 4, 0, {{10.0016, 13.893}, {6.7493, 21.999}, {5.4414, 23.174}, {13.5999, -8.788}, {13.2681, -5.465}, {8.7640, 18.617}, {2.4220, 12.540}}},
    {2050, 12, 31, 23, 0, {{17.1474, -21.087}, {15.4747, -15.567}, {0.3358, 2.066}, {10.5256, 10.404}, {20.6910, -18.940}, {11.7480, 2.482}, {3.6005, 17.524}}},
    };
    const char* const names[] = {"Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune"};
    for (const Moment& m : moments) {
        const double T = JulianCenturiesJ2000(m.day, m.month, m.year, m.hour, m.minute, 0);
        const double lst = LocalSiderealTime(m.day, m.month, m.year, m.hour, m.minute, 0, 2.35);
        for (int body = 1; body <= 7; ++body) {
            double ra = 0, dec = 0;
            ComputeBodyPosition(body, T, 48.85, lst, ra, dec);
            const double dRa = std::remainder(ra - m.place[body - 1][0], 24) * 15;
            EXPECT_LT(std::fabs(dRa), 0.5) << names[body - 1] << " " << m.year << " RA " << ra;
            EXPECT_NEAR(dec, m.place[body - 1][1], 0.5) << names[body - 1] << " " << m.year;
        }
    }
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
