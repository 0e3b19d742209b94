// Astronomical time, the ephemeris of the Sun, the Moon and the planets, and the star
// catalogue with its precession. Pure functions in double precision; the constants are
// those of the low-precision series the board's firmware evaluates, rounded decimals
// included, so results match the board's digit for digit. The planets' mean orbital
// elements are the published J2000 set, which keeps them within minutes of arc of their
// true places over the century.
#include "maths/astronomy.h"

#include <algorithm>
#include <cmath>

namespace tav {

namespace {

// Turns dates into Julian and sidereal time, and computes right ascension in hours and declination
// in degrees for the Sun, Moon, planets and catalogue stars. A caller first derives T, in Julian
// centuries from J2000, and the local sidereal time in hours, then gives them to
// ComputeBodyPosition, or gives T and a star's place to PrecessStar, which planet positions also
// pass through. The position functions keep no state. StarCatalogue and StarCount are shared, and
// BuildStarCatalogue has to run before the catalogue is read.
constexpr double kPi = 3.141592653589793;
constexpr double kRad = kPi / 180;

// std::fmod keeps the sign of its first argument, so a negative remainder is lifted by a full
// turn: -390 leaves -30 and becomes 330.
double Fmod360Positive(double x) {
    x = std::fmod(x, 360);
    return x < 0 ? x + 360 : x;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Time

double JulianDateFromUnix(int64_t t) { return double(t) / 86400 + 2440587.5; }

// Counts days from the J2000 noon and returns hours. Longitude is in degrees, east positive, and
// dividing by 15 turns it into hours, since the Earth turns 15 degrees in an hour.
double SiderealTimeFromUnix(int64_t t, double longitude) {
    const double d = JulianDateFromUnix(t) - 2451545.0;
    double h = d * 24.06570982441908 + longitude / 15 + 18.697374558;
    h = std::fmod(h, 24);
    if (h < 0)
        h += 24;
    return h;
}

// Gives the Julian day that begins at noon of a Gregorian date. The divisions must stay integer
// divisions, as their truncation does the calendar work.
int64_t JulianDayNumber(int64_t day, int64_t month, int64_t year) {
    // January and February count as months 10 and 11 of the year before, which puts the leap day
    // at the year's end. For 1 January 2000, a is 1, y is 6799 and m is 10; the month term is 306
    // and the sum is 2451545.
    const int64_t a = (14 - month) / 12;
    const int64_t y = year + 4800 - a;
    const int64_t m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

double JulianCenturiesJ2000(int64_t day, int64_t month, int64_t year, int64_t hour,
                            int64_t minute, int64_t second) {
    // Julian days start at noon, hence hour - 12: midnight lies half a day before the day number.
    // Noon on 1 January 2000 gives exactly 0, and earlier moments give negative values.
    return (double(JulianDayNumber(day, month, year)) + double(hour - 12) / 24 +
            double(minute) / 1440 + double(second) / 86400 - 2451545.0) /
           36525;
}

double LocalSiderealTime(int64_t day, int64_t month, int64_t year, int64_t hour,
                         int64_t minute, int64_t second, double longitude) {
    // The whole-day difference is taken first, while it is still exact, and the time of day is
    // added afterwards. The decimal factors stand for 1/60, 1/3600 and 1/24, and they are kept
    // rounded so that results match the board's.
    const double d = (double(JulianDayNumber(day, month, year)) - 2451545.0) +
                     ((double(hour) + double(minute) * 0.0166666667 +
                       double(second) * 0.000277777778) -
                      12) *
                         0.0416666667;
    const double T = d * 2.73791e-05;
    double theta = 280.46061837 + 360.98564736629 * d + T * T * (0.000387933 - T * 2.58e-08);
    theta += longitude;
    // Truncation goes toward zero, so theta ends up between -360 and 360 and the test below lifts
    // negative values. At the J2000 noon and longitude 0 it is 280.46 degrees, returned as about
    // 18.697 hours.
    theta -= 360 * std::trunc(theta * 0.00277777778);
    if (theta < 0)
        theta += 360;
    return theta * 0.06666666667;
}

// ---------------------------------------------------------------------------------------
// Sun, Moon and planets

namespace {

// Mean orbital elements at J2000.0 on the J2000 ecliptic and equinox, with their rates
// per Julian century: the published set for approximate positions of the major planets
// over 1800-2050 (good to a few arcminutes for most planets, about ten for Saturn).
struct PlanetElements {
    // Each pair is the value at J2000 and its change per century: semi-major axis in AU,
    // eccentricity, then inclination, mean longitude, longitude of perihelion and ascending node
    // in degrees. The table rows rely on this order.
    double a0, a1, e0, e1, i0, i1, L0, L1, peri0, peri1, node0, node1;
};

// Mercury to Neptune (1 to 7), then the Earth-Moon barycentre.
constexpr PlanetElements kPlanets[8] = {
    {0.38709927, 0.00000037, 0.20563593, 0.00001906, 7.00497902, -0.00594749, 252.25032350,
     149472.67411175, 77.45779628, 0.16047689, 48.33076593, -0.12534081},
    {0.72333566, 0.00000390, 0.00677672, -0.00004107, 3.39467605, -0.00078890, 181.97909950,
     58517.81538729, 131.60246718, 0.00268329, 76.67984255, -0.27769418},
    {1.52371034, 0.00001847, 0.09339410, 0.00007882, 1.84969142, -0.00813131, -4.55343205,
     19140.30268499, -23.94362959, 0.44441088, 49.55953891, -0.29257343},
    {5.20288700, -0.00011607, 0.04838624, -0.00013253, 1.30439695, -0.00183714, 34.39644051,
     3034.74612775, 14.72847983, 0.21252668, 100.47390909, 0.20469106},
    {9.53667594, -0.00125060, 0.05386179, -0.00050991, 2.48599187, 0.00193609, 49.95424423,
     1222.49362201, 92.59887831, -0.41897216, 113.66242448, -0.28867794},
    {19.18916464, -0.00196176, 0.04725744, -0.00004397, 0.77263783, -0.00242939, 313.23810451,
     428.48202785, 170.95427630, 0.40805281, 74.01692503, 0.04240589},
    {30.06992276, 0.00026291, 0.00859048, 0.00005105, 1.77004347, 0.00035372, -55.12002969,
     218.45945325, 44.96476227, -0.32241464, 131.78422574, -0.00508664},
    {1.00000261, 0.00000562, 0.01671123, -0.00004392, -0.00001531, -0.01294668, 100.46457166,
     35999.37244981, 102.93768193, 0.32327364, 0, 0},
};

// Heliocentric coordinates (AU) of a Keplerian orbit at T, on the J2000 ecliptic.
void HeliocentricPosition(const PlanetElements& p, double T, double& x, double& y, double& z) {
    const double L = p.L0 + p.L1 * T;
    const double a = p.a0 + p.a1 * T;
    const double e = p.e0 + p.e1 * T;
    const double i = (p.i0 + p.i1 * T) * kRad;
    const double node = (p.node0 + p.node1 * T) * kRad;
    // Kept in degrees because it is subtracted from L before the conversion; the later use
    // converts it separately.
    const double peri = p.peri0 + p.peri1 * T;
    const double M = Fmod360Positive(L - peri) * kRad;
    // Solves Kepler's equation E - e sin E = M by Newton's method, starting at M. Five steps are
    // enough for the small eccentricities in the table, the largest being about 0.21. The divisor
    // stays positive as long as e is below 1.
    double E = M;
    for (int step = 0; step < 5; ++step)
        E = E - (E - e * std::sin(E) - M) / (1 - e * std::cos(E));
    // The half-angle form with atan2 gives the true anomaly in the right quadrant, which an arc
    // cosine would lose.
    const double nu =
        2 * std::atan2(std::sqrt(1 + e) * std::sin(E / 2), std::sqrt(1 - e) * std::cos(E / 2));
    const double r = a * (1 - e * std::cos(E));
    // The angle from the ascending node to the planet. The table holds the longitude of
    // perihelion, which already includes the node, so the node is taken off again.
    const double u = nu + peri * kRad - node;
    x = r * (std::cos(node) * std::cos(u) - std::sin(node) * std::sin(u) * std::cos(i));
    y = r * (std::sin(node) * std::cos(u) + std::cos(node) * std::sin(u) * std::cos(i));
    z = r * std::sin(u) * std::sin(i);
}

void SunPosition(double T, double& ra, double& dec) {
    const double L0 = Fmod360Positive(280.46646 + 36000.76983 * T + 0.0003032 * T * T);
    const double M = Fmod360Positive(357.52911 + 35999.05029 * T - 0.0001537 * T * T);
    const double Mr = M * kRad;
    // The equation of the centre, in degrees: the difference between the true and the mean Sun
    // caused by the eccentric orbit.
    const double C = (1.9146 - 0.004817 * T - 0.000014 * T * T) * std::sin(Mr) +
                     (0.019993 - 0.000101 * T) * std::sin(2 * Mr) + 0.00029 * std::sin(3 * Mr);
    const double omega = (125.04 - 1934.136 * T) * kRad;
    // The last two terms correct for aberration and for nutation in longitude, giving the apparent
    // longitude. The cosine term in eps is the matching nutation of the obliquity.
    const double lambda = (L0 + C - 0.00569 - 0.00478 * std::sin(omega)) * kRad;
    const double eps = (23.439291 - 0.0130042 * T + 0.00256 * std::cos(omega)) * kRad;
    const double alpha = std::atan2(std::cos(eps) * std::sin(lambda), std::cos(lambda));
    const double delta = std::asin(std::sin(eps) * std::sin(lambda));
    // atan2 covers -12 to 12 hours, so adding 24 before the remainder yields 0 to 24 without a
    // branch: -6 hours becomes 18.
    ra = std::fmod(alpha * 12 / kPi + 24, 24);
    dec = delta * 180 / kPi;
}

// The Moon seen from the Earth's centre: right ascension and declination in radians,
// distance in kilometres.
void MoonGeocentric(double T, double& alpha, double& delta, double& distance) {
    const double T2 = T * T;
    // Lp stays in degrees because the periodic terms below are added to it in degrees. The other
    // arguments go only into sines and cosines, so they are converted at once, and a negative
    // remainder before J2000 does no harm.
    const double Lp = std::fmod(218.3164477 + 481267.88123421 * T - 0.0015786 * T2, 360);
    const double D = std::fmod(297.8501921 + 445267.1114034 * T - 0.0018819 * T2, 360) * kRad;
    const double M = std::fmod(357.5291092 + 35999.0502909 * T - 0.0001536 * T2, 360) * kRad;
    const double Mp = std::fmod(134.9633964 + 477198.8675055 * T + 0.0087414 * T2, 360) * kRad;
    const double F = std::fmod(93.272095 + 483202.0175233 * T - 0.0036539 * T2, 360) * kRad;
    const double omega = std::fmod(125.04452 - 1934.136261 * T, 360) * kRad;
    const double Lpr = Lp * kRad;
    // The largest periodic terms of the lunar theory: sumL and sumB are degrees of longitude and
    // latitude, sumR is kilometres. Leaving out the smaller terms limits the accuracy.
    const double sumL = 6.288774 * std::sin(Mp) + 1.274027 * std::sin(2 * D - Mp) +
                        0.658314 * std::sin(2 * D) + 0.213618 * std::sin(2 * Mp) -
                        0.185116 * std::sin(M) - 0.114332 * std::sin(2 * F);
    const double sumB = 5.128122 * std::sin(F) + 0.280602 * std::sin(Mp + F) +
                        0.277693 * std::sin(Mp - F) + 0.173237 * std::sin(2 * D - F);
    const double sumR = -20905.355 * std::cos(Mp) - 3699.111 * std::cos(2 * D - Mp) -
                        2955.968 * std::cos(2 * D) - 569.925 * std::cos(2 * Mp);
    // Nutation in longitude and obliquity. The coefficients are arcseconds, and dividing by 3600
    // makes them degrees like the sums they join.
    const double dPsi = (-17.2 * std::sin(omega) - 1.32 * std::sin(2 * Lpr)) / 3600;
    const double dEps = (9.2 * std::cos(omega) + 0.57 * std::cos(2 * Lpr)) / 3600;
    const double lambda = std::fmod(Lp + sumL + dPsi, 360) * kRad;
    const double beta = sumB * kRad;
    distance = 385000.56 + sumR;
    const double eps = (23.439291 - 0.0130042 * T + dEps) * kRad;
    alpha = std::atan2(std::sin(lambda) * std::cos(eps) - std::tan(beta) * std::sin(eps),
                       std::cos(lambda));
    delta = std::asin(std::sin(beta) * std::cos(eps) +
                      std::cos(beta) * std::sin(eps) * std::sin(lambda));
}

// Moves the Moon from the Earth's centre to the observer. At the mean distance p is about 0.0166,
// a shift of up to nearly one degree, so the exact form is used instead of the small-angle one
// that serves for planets.
void MoonPosition(double T, double latitude, double lst, double& ra, double& dec) {
    double alpha = 0, delta = 0, distance = 0;
    MoonGeocentric(T, alpha, delta, distance);
    // Parallax for an observer on a spherical Earth.
    const double p = 6378.14 / distance;
    const double phi = latitude * kRad;
    const double H = lst * 15 * kRad - alpha;
    // Stays positive, since p is below 0.02 and the Moon never comes near a celestial pole; dAlpha
    // therefore stays a small angle. The declination below needs dAlpha, so the order matters.
    const double denominator = std::cos(delta) - std::cos(phi) * p * std::cos(H);
    const double dAlpha = std::atan2(-std::cos(phi) * p * std::sin(H), denominator);
    const double alphaTopo = alpha + dAlpha;
    const double deltaTopo =
        std::atan2((std::sin(delta) - std::sin(phi) * p) * std::cos(dAlpha), denominator);
    ra = std::fmod(alphaTopo * 12 / kPi + 24, 24);
    dec = deltaTopo * 180 / kPi;
}

// The body must be 1 to 7, as body - 1 indexes the table. Row 7, the Earth-Moon barycentre, stands
// in for the Earth's own place.
void PlanetPosition(int body, double T, double latitude, double lst, double& ra, double& dec) {
    double x = 0, y = 0, z = 0, xE = 0, yE = 0, zE = 0;
    HeliocentricPosition(kPlanets[body - 1], T, x, y, z);
    HeliocentricPosition(kPlanets[7], T, xE, yE, zE);
    // Subtracting the Earth's vector gives the planet as seen from the Earth, still on the J2000
    // ecliptic and in AU.
    const double X = x - xE, Y = y - yE, Z = z - zE;
    const double distance = std::sqrt(X * X + Y * Y + Z * Z);
    // To the J2000 equator, then precessed to the equator and equinox of date, as the
    // Sun and the Moon are given.
    const double eps0 = 23.43928 * kRad;
    // Tilts the vector about the X axis by the J2000 obliquity. X is unchanged because it points
    // to the equinox, which both planes share.
    const double Yq = Y * std::cos(eps0) - Z * std::sin(eps0);
    const double Zq = Y * std::sin(eps0) + Z * std::cos(eps0);
    const double ra2000 = Fmod360Positive(std::atan2(Yq, X) / kRad) / 15;
    const double dec2000 = std::atan2(Zq, std::sqrt(X * X + Yq * Yq)) / kRad;
    double raDate = 0, decDate = 0;
    // The zeros are proper motion, which a planet does not have here; only the turning of the axes
    // is wanted. The result comes back in hours and degrees.
    PrecessStar(ra2000, dec2000, 0, 0, T, raDate, decDate);
    const double delta = decDate * kRad;
    const double ra0 = raDate;
    // Parallax, small-angle form.
    const double pi0 = std::asin(6378.137 / (distance * 149597870.7));
    const double phi = latitude * kRad;
    const double alpha = ra0 * 15 * kRad;
    const double H = lst * 15 * kRad - alpha;
    const double dAlpha = -pi0 * std::cos(phi) * std::sin(H) / std::cos(delta);
    const double dDelta = -pi0 * (std::sin(phi) * std::cos(delta) -
                                  std::cos(phi) * std::cos(H) * std::sin(delta));
    // The parallax shift can carry a value near 0 or 24 hours over the edge, so both sides are
    // wrapped.
    ra = std::fmod((alpha + dAlpha) * 180 / kPi / 15, 24);
    if (ra < 0)
        ra += 24;
    dec = (delta + dDelta) * 180 / kPi;
}

} // namespace

// The Moon without the observer's parallax, for callers that have no place on the Earth to give.
void GeocentricMoonPosition(double T, double& ra, double& dec) {
    double alpha = 0, delta = 0, distance = 0;
    MoonGeocentric(T, alpha, delta, distance);
    ra = std::fmod(alpha * 12 / kPi + 24, 24);
    dec = delta * 180 / kPi;
}

// The numbers follow the order of kBodyNames in the ASTRO statement: 1 to 7 are the planets, 8 is
// the Sun, and everything else, 0 included, gives the Moon. The Sun's place ignores latitude and
// lst, as no parallax is applied to it.
void ComputeBodyPosition(int body, double T, double latitude, double lst, double& ra,
                         double& dec) {
    if (body == 8)
        SunPosition(T, ra, dec);
    else if (body >= 1 && body <= 7)
        PlanetPosition(body, T, latitude, lst, ra, dec);
    else
        MoonPosition(T, latitude, lst, ra, dec);
}

// ---------------------------------------------------------------------------------------
// Stars and deep-sky objects

StarRecord StarCatalogue[kStarCatalogueRoom];
// Also serves as the sign that the catalogue has been built, so it must not be raised before
// BuildStarCatalogue runs.
int StarCount = 0;

namespace {

struct CatalogueRow {
    const char16_t* name;
    // Places are J2000 degrees, right ascension included, and motions are arcseconds per year.
    // PrecessStar wants hours, so its callers divide the right ascension by 15.
    double ra, dec, pmRa, pmDec;
};

// The objects in the order the name lookup visits them. Some rows are rough (shared or
// approximate motions and places): programs written for the board expect them as they are.
constexpr CatalogueRow kCatalogue[] = {
    {u"Achernar", 24.428, -57.23675, 0.09774, -0.04008},
    {u"Acrux", 186.65, -63.099, -0.035, -0.014},
    {u"Alcyone", 56.87125, 24.106111, 0.019, -0.045},
    {u"Aldebaran", 68.980162, 16.509301, 0.06278, -0.18894},
    {u"Algenib", 0.139167, 15.183333, 0.002, -0.003},
    {u"Algieba", 154.993333, 23.75, -0.248, -0.05},
    {u"Algol", 47.042083, 40.955556, 0.002, -0.003},
    {u"Alhajoth", 14.1775, 60.716667, 0.002, -0.003},
    {u"Alhena", 116.313333, 14.195, -0.071, -0.02},
    {u"Almaak", 2.065, 42.329, 0.004, -0.002},
    {u"Alnair", 332.058333, -46.96, 0.01, -0.012},
    {u"Alnilam", 84.053389, -1.201917, -0.001, -0.002},
    {u"Alnitak", 85.189, -1.942, -0.003, -0.002},
    {u"Alphard", 141.896389, -24.374167, -0.024, 0.006},
    {u"Alpheratz", 2.096389, 29.090556, -0.136, -0.05},
    {u"Alpherg", 23.079167, 15.205, 0.025, -0.01},
    {u"Alrescha", 30.511667, 2.763333, 0.135, -0.05},
    {u"Alsephina", 114.828333, -30.36, -0.018, -0.01},
    {u"Alshain", 296.565, 6.425, 0.536, 0.385},
    {u"Altair", 297.695827, 8.868322, 0.53682, 0.38554},
    {u"Aludra", 97.962083, -29.2475, -0.004, -0.002},
    {u"Andromeda Galaxy", 10.684708, 41.269167, 0, 0},
    {u"Antares", 247.351915, -26.432002, -0.01016, -0.02321},
    {u"Arcturus", 213.9153, 19.18241, -1.09345, -2.00094},
    {u"Aspidiske", 122.383333, -47.336667, -0.012, -0.006},
    {u"Bellatrix", 81.282, 6.35, -0.008, -0.013},
    {u"Betelgeuse", 88.792939, 7.407064, 0.02495, 0.00956},
    {u"Bodes Galaxy", 148.88875, 69.064444, 0, 0},
    {u"Canopus", 95.987875, -52.695718, 0.01993, 0.02324},
    {u"Capella", 79.172327, 45.997991, 0.07552, -0.42713},
    {u"Caph", 2.294167, 59.149444, 0.003, -0.002},
    {u"Castor", 113.65, 31.888333, -0.191, -0.045},
    {u"Cigar Galaxy", 149.0625, 69.679722, 0, 0},
    {u"Deneb", 310.357979, 45.280338, 0.00146, 0.00129},
    {u"Denebola", 177.264167, 14.572056, -0.497, -0.114},
    {u"Dubhe", 165.46, 61.751, -0.135, -0.035},
    {u"Elnath", 81.572917, 28.6075, -0.004, -0.009},
    {u"Eltanin", 269.151667, 51.488889, -0.009, -0.022},
    {u"Enif", 333.375, 9.875, 0.004, -0.003},
    {u"Fomalhaut", 344.41275, -29.622236, 0.32995, -0.16467},
    {u"Gacrux", 187.791667, -56.363056, -0.04, -0.014},
    {u"Hadar", 210.955, -60.373, -0.033, -0.014},
    {u"Homam", 326.046667, 9.875, 0.003, -0.002},
    {u"Kaus Australis", 283.816667, -34.374167, 0.013, -0.025},
    {u"Kochab", 222.676667, 74.155, -0.017, -0.011},
    {u"Kornephoros", 245.9975, 21.489444, -0.009, -0.006},
    {u"Large Magellanic Cloud", 80.891667, -69.756111, 0, 0},
    {u"Lesath", 263.733333, -37.103333, -0.002, -0.001},
    {u"Markab", 346.19, 15.205, 0.025, -0.01},
    {u"Menkalinan", 90.983333, 44.9475, -0.004, -0.009},
    {u"Mimosa", 191.93, -59.688, -0.03695, -0.01342},
    {u"Mintaka", 83.001667, -0.299167, -0.002, -0.003},
    {u"Mirfak", 51.080833, 49.861111, 0.025, -0.027},
    {u"Nunki", 283.816667, -26.296111, 0.013, -0.025},
    {u"Peacock", 311.918333, -60.282222, 0.013, -0.01},
    {u"Polaris", 37.95456, 89.264109, 0.19893, -0.0156},
    {u"Pollux", 116.329, 28.0262, -0.62655, -0.04595},
    {u"Procyon", 114.825493, 5.224993, -0.71459, -1.03677},
    {u"Rasalgethi", 259.056667, 14.39, -0.009, -0.006},
    {u"Rasalhague", 263.733333, 12.56, -0.137, -0.234},
    {u"Regulus", 152.093333, 11.967222, -0.24993, 0.05027},
    {u"Rigel", 78.634467, -8.201639, 0.00187, 0.00056},
    {u"Rigil Kent", 219.902058, -60.835153, -3.67925, 0.48184},
    {u"Ruchbah", 10.126667, 60.235, 0.002, -0.003},
    {u"Sabik", 250.321667, -15.757222, -0.008, -0.004},
    {u"Sadalmelik", 322.493333, -0.01, 0.002, -0.003},
    {u"Sadalsuud", 330.79, -0.319, 0.003, -0.002},
    {u"Sadr", 305.557083, 40.256667, -0.002, -0.003},
    {u"Saiph", 86.939167, -9.669722, 0.004, -0.002},
    {u"Scheat", 345.94, 28.08, 0.025, -0.01},
    {u"Shaula", 263.402083, -37.104167, -0.002, -0.001},
    {u"Shedir", 10.1275, 56.537222, 0.002, -0.003},
    {u"Sirius", 101.287155, -16.716116, -0.54601, -1.22307},
    {u"Small Magellanic Cloud", 13.158333, -72.800278, 0, 0},
    {u"Sombrero Galaxy", 189.997917, -11.622778, 0, 0},
    {u"Spica", 201.298247, -11.161322, -0.04235, -0.03173},
    {u"Suhail", 131.175, -42.654167, -0.01, -0.005},
    {u"Tarazed", 297.042, 10.613, 0.536, 0.385},
    {u"Triangulum Galaxy", 23.462083, 30.659722, 0, 0},
    {u"Vega", 279.234734, 38.783688, 0.20094, 0.28623},
    {u"Whirlpool Galaxy", 202.479167, 47.195278, 0, 0},
    {u"Zubenelgenubi", 229.251667, -16.2025, -0.01, -0.005},
    {u"Zubeneschamali", 233.671667, -9.3825, -0.012, -0.006},
};
// Stops the build when a row is lost or added by accident; change the number together with the
// table.
static_assert(sizeof kCatalogue / sizeof kCatalogue[0] == 83);

} // namespace

// A full catalogue drops the entry silently. The record is written before the count goes up, so
// StarCount covers filled entries only.
void AddStar(std::u16string_view name, double raDeg, double decDeg, double pmRa, double pmDec) {
    if (StarCount >= kStarCatalogueRoom)
        return;
    StarCatalogue[StarCount] = StarRecord{Text(name), raDeg, decDeg, pmRa, pmDec};
    ++StarCount;
}

void BuildStarCatalogue() {
    // Makes repeated calls cheap, as each ASTRO statement calls this. An AddStar made earlier
    // would leave the count above 0 and keep the built-in objects from being loaded.
    if (StarCount != 0)
        return;
    for (const CatalogueRow& row : kCatalogue)
        AddStar(row.name, row.ra, row.dec, row.pmRa, row.pmDec);
}

// Carries a J2000 place to the equator and equinox of T, taking right ascension in hours and
// declination in degrees. Proper motion is applied first, in the J2000 frame, and the axes are
// turned afterwards.
void PrecessStar(double raHours, double decDeg, double pmRa, double pmDec, double T,
                 double& ra, double& dec) {
    const double years = 100 * T;
    // Arcseconds per year become degrees, then hours. For Sirius at T = 0.25, 25 years of -1.22307
    // arcseconds move the declination by about -0.0085 degrees.
    const double ra1 = raHours + (pmRa / 3600 * years) / 15;
    const double dec1 = decDeg + pmDec / 3600 * years;
    const double T2 = T * T, T3 = T2 * T;
    // The three precession angles, computed in arcseconds and converted to radians. All are 0 at T
    // = 0, which leaves the place unchanged.
    const double zeta = ((2306.2181 + 1.39656 * T - 0.000139 * T2) * T +
                         (0.30188 - 0.000344 * T) * T2 + 0.017998 * T3) /
                        3600 * kRad;
    const double z = ((2306.2181 + 1.39656 * T - 0.000139 * T2) * T +
                      (1.09468 + 0.000066 * T) * T2 + 0.018203 * T3) /
                     3600 * kRad;
    const double theta = ((2004.3109 - 0.8533 * T - 0.000217 * T2) * T -
                          (0.42665 + 0.000217 * T) * T2 - 0.041833 * T3) /
                         3600 * kRad;
    const double a0 = ra1 * 15 * kRad, d0 = dec1 * kRad;
    // The star's direction as a unit vector after the turns by zeta and theta; the last turn, by
    // z, is simply added to the right ascension below.
    const double A = std::cos(d0) * std::sin(a0 + zeta);
    const double B = std::cos(theta) * std::cos(d0) * std::cos(a0 + zeta) - std::sin(theta) * std::sin(d0);
    const double C = std::sin(theta) * std::cos(d0) * std::cos(a0 + zeta) + std::cos(theta) * std::sin(d0);
    ra = (std::atan2(A, B) + z) * 180 / kPi / 15;
    while (ra < 0)
        ra += 24;
    while (ra >= 24)
        ra -= 24;
    // Rounding can push C slightly past 1 for a star close to the pole, and asin would then return
    // NaN; the clamp prevents that.
    dec = std::asin(std::clamp(C, -1.0, 1.0)) * 180 / kPi;
}

} // namespace tav
