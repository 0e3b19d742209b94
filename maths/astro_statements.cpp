// LOCATION, ASTRO and STAR: the observer's moment and place, and the altitude, azimuth,
// right ascension and declination of a body, a catalogue object or a given position.
#include "maths/astronomy.h"

#include <cmath>
#include <vector>

#include "core/parse_state.h"
#include "core/settings_record.h"
#include "hardware/com_ports.h"
#include "interpreter/expression.h"
#include "interpreter/variables.h"
#include "language/simulated_clock.h"

namespace tav {

ObserverLocation Location;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kRad = kPi / 180;

constexpr const char16_t* kBodyNames[9] = {u"MOON",   u"MERCURY", u"VENUS",
                                           u"MARS",   u"JUPITER", u"SATURN",
                                           u"URANUS", u"NEPTUNE", u"SUN"};

// The floating-point variable a statement writes into, named by text. Anything but a
// variable name (an expression, a number) is "Invalid variable"; an undeclared name is
// created as any variable reference creates it.
VarRef OutputVariable(std::u16string_view text) {
    SetStatementText(text);
    const Text name = ParseIdentifier();
    bool plain = !name.empty();
    if (plain) {
        SkipBlanks();
        if (PeekNextCode() == u'(') {
            int depth = 0;
            bool quoted = false;
            for (; ParsePosition <= StatementLength; ++ParsePosition) {
                const char16_t c = StatementText[size_t(ParsePosition - 1)];
                if (c == u'"')
                    quoted = !quoted;
                else if (!quoted && c == u'(')
                    ++depth;
                else if (!quoted && c == u')' && --depth == 0) {
                    ++ParsePosition;
                    break;
                }
            }
        }
        plain = AtEndOfStatement();
    }
    if (!plain) {
        RaiseError(u"Invalid variable");
        return {};
    }
    return ParseFloatVariable(text);
}

void AssignTo(std::u16string_view text, double x) {
    if (const VarRef v = ParseFloatVariable(text))
        AssignNumber(v, x);
}

// The leading integer part of a date or time field (0 when it has none), held to a
// range that no valid field reaches, so a long run of digits cannot overflow.
int64_t FieldValue(std::u16string_view field) {
    size_t i = 0;
    bool negative = false;
    if (i < field.size() && (field[i] == u'-' || field[i] == u'+'))
        negative = field[i++] == u'-';
    int64_t value = 0;
    for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i)
        value = std::min<int64_t>(value * 10 + (field[i] - u'0'), 1000000000);
    return negative ? -value : value;
}

// The ASTRO and STAR observers's moment and place; false after an error.
struct Moment {
    int64_t day, month, year, hour, minute, second;
    double latitude, longitude;
};

bool ObserverMoment(int useGps, Moment& m) {
    if (useGps) {
        const bool setUp = Settings.Board.GpsTxPin >= 0 || GpsComPort != 0;
        if (!setUp || Settings.Board.GpsFix == 0) {
            RaiseError(u"GPS data not valid");
            return false;
        }
        AdvanceGpsPosition();
        const DateFields f = SplitDateTime(CurrentUtcDate());
        m = {f.day, f.month, f.year, f.hour, f.minute, f.second, Settings.Board.GpsLatitude,
             Settings.Board.GpsLongitude};
        return true;
    }
    if (!Location.LocationValid) {
        RaiseError(u"Location data not valid");
        return false;
    }
    m = {Location.LocationDay,    Location.LocationMonth,  Location.LocationYear,
         Location.LocationHour,   Location.LocationMinute, Location.LocationSecond,
         Location.LocationLatitude, Location.LocationLongitude};
    return true;
}

// A name at the start of upper (already upper-cased) that is not followed by a name
// character.
bool StartsWithName(std::u16string_view upper, std::u16string_view name) {
    return upper.size() >= name.size() && upper.substr(0, name.size()) == name &&
           (upper.size() == name.size() || !IsNameChar(upper[name.size()]));
}

// What ASTRO points at: a body (0 to 8), a catalogue object (100 + its index), or -1 for
// the numeric form.
constexpr int kStarBase = 100;

int BodyByExactName(std::u16string_view upper) {
    for (int b = 0; b < 9; ++b)
        if (upper == kBodyNames[b])
            return b;
    for (int s = 0; s < StarCount; ++s)
        if (EqualsNoCase(StarCatalogue[s].name, upper))
            return kStarBase + s;
    return -1;
}

} // namespace

// LOCATION date$, lat, long [, sidereal]
void CmdLocation(std::u16string_view text) {
    std::vector<Text> args;
    SplitArguments(text, args);
    if (args.size() != 3 && args.size() != 4) {
        RaiseError(u"Syntax error");
        return;
    }
    SetStatementText(args[0]);
    const Text date = EvaluateString();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    const double latitude = EvaluateNumberText(args[1]);
    if (ErrorPending)
        return;
    if (!(latitude >= -90 && latitude <= 90)) {
        RaiseError(u"Invalid latitude");
        return;
    }
    const double longitude = EvaluateNumberText(args[2]);
    if (ErrorPending)
        return;
    if (!(longitude >= -180 && longitude <= 180)) {
        RaiseError(u"Invalid longitude");
        return;
    }
    if (args.size() == 4 && !OutputVariable(args[3]))
        return;

    // "-", "/" and ":" separate fields like blanks; exactly six fields.
    std::vector<Text> fields;
    Text field;
    for (char16_t c : date) {
        if (c == u'-' || c == u'/' || c == u':' || c == u' ') {
            if (!field.empty())
                fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty())
        fields.push_back(field);
    if (fields.size() != 6) {
        RaiseError(u"Syntax error");
        return;
    }
    int64_t a = FieldValue(fields[0]), month = FieldValue(fields[1]), c = FieldValue(fields[2]);
    if (a > 1000)
        std::swap(a, c); // year first
    const int64_t day = a;
    int64_t year = c;
    if (year >= 0 && year <= 99)
        year += 2000;
    const int64_t hour = FieldValue(fields[3]), minute = FieldValue(fields[4]),
                  second = FieldValue(fields[5]);
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1902 || year > 2999) {
        RaiseError(u"Invalid date");
        return;
    }
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        RaiseError(u"Invalid time");
        return;
    }
    Location = {day, month, year, hour, minute, second, latitude, longitude, 1};
    if (args.size() == 4)
        AssignTo(args[3], LocalSiderealTime(day, month, year, hour, minute, second, longitude));
}

// ASTRO body alt, az [, ra, dec]  |  ASTRO alt, az, ra, dec [, pmra, pmdec [, raOut, decOut]]
// STAR takes the same forms with the simulated GPS's place and the present moment.
void CmdAstro(int useGps, std::u16string_view text) {
    Moment m{};
    if (!ObserverMoment(useGps, m))
        return;
    const double T = JulianCenturiesJ2000(m.day, m.month, m.year, m.hour, m.minute, m.second);
    const double lst =
        LocalSiderealTime(m.day, m.month, m.year, m.hour, m.minute, m.second, m.longitude);
    BuildStarCatalogue();

    // The body: a string, a name, or nothing (the numeric form).
    const std::u16string_view trimmed = TrimSpaces(text);
    int target = -1;
    Text rest;
    if (IsStringArgument(trimmed)) {
        SetStatementText(trimmed);
        const Text name = UpperText(EvaluateString());
        if (ErrorPending)
            return;
        SkipBlanks();
        AcceptToken(u",");
        rest = RestOfStatement();
        target = BodyByExactName(name);
        if (target < 0) {
            RaiseError(u"Unknown body");
            return;
        }
    } else {
        const Text upper = UpperText(trimmed);
        for (int b = 0; b < 9 && target < 0; ++b)
            if (StartsWithName(upper, kBodyNames[b])) {
                target = b;
                rest = Text(trimmed.substr(std::u16string_view(kBodyNames[b]).size()));
            }
        for (int s = 0; s < StarCount && target < 0; ++s) {
            const Text name = UpperText(StarCatalogue[s].name);
            if (StartsWithName(upper, name)) {
                target = kStarBase + s;
                rest = Text(trimmed.substr(name.size()));
            }
        }
        if (target < 0) {
            // A first field holding a name followed by more words names an unknown body.
            std::vector<Text> first;
            SplitArguments(trimmed, first);
            SetStatementText(first[0]);
            if (!ParseIdentifier().empty()) {
                SkipBlanks();
                const char16_t next = PeekNextCode();
                if (next == u'"' || (next != 0 && IsNameChar(next))) {
                    RaiseError(u"Unknown body");
                    return;
                }
            }
            rest = Text(trimmed);
        }
    }

    std::vector<Text> args;
    SplitArguments(rest, args);
    const size_t count = args.size();
    const bool named = target >= 0;
    if (named ? (count != 2 && count != 4) : (count != 4 && count != 6 && count != 8)) {
        RaiseError(u"Argument count");
        return;
    }
    if (!OutputVariable(args[0]) || !OutputVariable(args[1]))
        return;

    double ra = 0, dec = 0;
    if (target >= kStarBase) {
        const StarRecord& star = StarCatalogue[target - kStarBase];
        PrecessStar(star.ra / 15, star.dec, star.pmRa, star.pmDec, T, ra, dec);
    } else if (target >= 0) {
        ComputeBodyPosition(target, T, m.latitude, lst, ra, dec);
    } else {
        const double ra0 = EvaluateNumberText(args[2]);
        if (ErrorPending)
            return;
        const double dec0 = EvaluateNumberText(args[3]);
        if (ErrorPending)
            return;
        double pmRa = 0, pmDec = 0;
        if (count >= 6) {
            pmRa = EvaluateNumberText(args[4]);
            if (ErrorPending)
                return;
            pmDec = EvaluateNumberText(args[5]);
            if (ErrorPending)
                return;
        }
        PrecessStar(ra0, dec0, pmRa, pmDec, T, ra, dec);
    }

    double alt = 0, az = 0;
    EquatorialToHorizontal(ra, dec, m.latitude, lst, alt, az);
    AssignTo(args[0], alt);
    if (ErrorPending)
        return;
    AssignTo(args[1], az);
    if (ErrorPending)
        return;
    if ((named && count == 4) || count == 8) {
        const Text& raOut = args[count - 2];
        const Text& decOut = args[count - 1];
        if (!OutputVariable(raOut) || !OutputVariable(decOut))
            return;
        AssignTo(raOut, ra);
        if (ErrorPending)
            return;
        AssignTo(decOut, dec);
    }
}

void EquatorialToHorizontal(double raHours, double decDeg, double latDeg, double lstHours,
                            double& alt, double& az) {
    const double phi = latDeg * kRad, delta = decDeg * kRad;
    const double H = (lstHours - raHours) * 15 * kRad;
    alt = std::asin(std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(H)) *
          180 / kPi;
    az = (std::atan2(std::sin(H), std::cos(H) * std::sin(phi) - std::tan(delta) * std::cos(phi)) + kPi) *
         180 / kPi;
    while (az >= 360)
        az -= 360;
    while (az < 0)
        az += 360;
    if (alt > -1) {
        double R = 1.02 / std::tan((alt + 10.3 / (alt + 5.11)) * kRad); // arcminutes
        R *= 0.986;
        alt += R / 60;
    }
}

} // namespace tav
