/*
 * Keeps the board's clock as an offset from the PC's local time and converts between whole seconds
 * and calendar fields. Reading the clock turns the PC's fields into seconds and adds the offset;
 * setting it works out the wanted moment and adds the difference from the present reading to the
 * offset, so the clock runs on from there. Conversions go through a day count from 1970-01-01, and
 * the parsing and formatting routines are built on the same pair of calendar functions.
 */
#include "language/simulated_clock.h"

#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/expression.h"
#include "language/builtin_library.h"

#include <ctime>

namespace tav {

int64_t ClockOffsetSeconds = 0;

namespace {

int64_t FixedLocalClock = -1;

bool IsLeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be 1 to 12, as it indexes the table; MakeDateTime tests the month first
// and relies on short-circuit evaluation.
int64_t DaysInMonth(int64_t y, int64_t m) {
    static const int64_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (valid for any year).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day is the last day of its year. The month lengths before it then follow one formula.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // The days before a month counted from March (March 0) are (153 * month + 2) / 5: April gives
    // 155 / 5 = 31, May gives 308 / 5 = 61.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil. For z = 0 the shifted day is 719468, so era is 4, doe 135080, yoe
// 369, doy 306 and mp 10; that gives day 1, month 1 and year 369 + 1600 + 1 = 1970.
void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The corrections take the leap days out before dividing by 365; without them the last days of
    // a cycle would run into the next year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2);
}

// Rounds down where C++ division rounds toward zero: FloorDiv(-1, 86400) is -1, so a second before
// 1970 belongs to the day before.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

void AppendTwo(Text& out, int64_t n) {
    out += char16_t(u'0' + (n / 10) % 10);
    out += char16_t(u'0' + n % 10);
}

// tm counts years from 1900 and months from 0. The fields are taken as they stand, so the caller's
// choice of local time or UTC decides what the result means.
int64_t FromTm(const std::tm& tm) {
    DateFields f;
    f.year = tm.tm_year + 1900;
    f.month = tm.tm_mon + 1;
    f.day = tm.tm_mday;
    f.hour = tm.tm_hour;
    f.minute = tm.tm_min;
    f.second = tm.tm_sec > 59 ? 59 : tm.tm_sec; // a leap second reads as :59
    return MakeDateTime(f);
}

// The numeric value of a field: leading blanks skipped, a sign taken, 0 when none.
int64_t FieldNumber(std::u16string_view field) {
    return TruncToInt64(LeadingDecimalNumber(field));
}

// The result is a view into the caller's characters, so it must not outlive them.
std::u16string_view Trimmed(std::u16string_view s) {
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t'))
        s.remove_suffix(1);
    return s;
}

// Splits at sep into at most parts; the count of separators found is returned.
int64_t SplitAt(std::u16string_view s, char16_t sep, std::u16string_view* parts, int64_t maxParts) {
    // Separators past maxParts are still counted, which lets a caller reject surplus fields.
    // "10:20" at a colon fills two parts and returns 1; parts not reached keep what they held.
    int64_t count = 0;
    size_t from = 0;
    for (;;) {
        const size_t at = s.find(sep, from);
        if (count < maxParts)
            parts[count] = s.substr(from, at == std::u16string_view::npos ? std::u16string_view::npos : at - from);
        if (at == std::u16string_view::npos)
            return count;
        ++count;
        from = at + 1;
    }
}

} // namespace

int64_t MakeDateTime(const DateFields& f) {
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > DaysInMonth(f.year, f.month))
        return -1;
    if (f.hour < 0 || f.hour > 23 || f.minute < 0 || f.minute > 59 || f.second < 0 || f.second > 59)
        return -1;
    return DaysFromCivil(f.year, f.month, f.day) * 86400 + f.hour * 3600 + f.minute * 60 + f.second;
}

DateFields SplitDateTime(int64_t t) {
    DateFields f;
    // Quotient and remainder taken apart: days * 86400 overflows near the 64-bit limits.
    int64_t days = t / 86400;
    int64_t secs = t % 86400;
    // A negative remainder borrows a day: t = -1 starts as day 0 and second -1, and becomes day -1
    // and second 86399, which is 1969-12-31 23:59:59.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    CivilFromDays(days, f.year, f.month, f.day);
    f.hour = secs / 3600;
    secs %= 3600;
    f.minute = secs / 60;
    f.second = secs % 60;
    return f;
}

bool IsDateTimeInRange(int64_t t) {
    static const int64_t first = MakeDateTime(DateFields{1, 1, 1, 0, 0, 0});
    static const int64_t last = MakeDateTime(DateFields{9999, 12, 31, 23, 59, 59});
    return t >= first && t <= last;
}

int64_t WeekdayOf(int64_t t) {
    // 1970-01-01 was a Thursday (4).
    const int64_t days = FloorDiv(t, 86400);
    // The second remainder step keeps days before 1970 in range: day -5 gives -1, then 6, a
    // Saturday.
    return ((days + 4) % 7 + 7) % 7;
}

Text FormatClockTime(int64_t t) {
    const DateFields f = SplitDateTime(t);
    Text out;
    AppendTwo(out, f.hour);
    out += u':';
    AppendTwo(out, f.minute);
    out += u':';
    AppendTwo(out, f.second);
    return out;
}

Text FormatClockDate(int64_t t) {
    const DateFields f = SplitDateTime(t);
    Text out;
    AppendTwo(out, f.day);
    out += u'-';
    AppendTwo(out, f.month);
    out += u'-';
    int64_t y = f.year;
    if (y < 0) {
        out += u'-';
        y = -y;
    }
    Text digits;
    // Digits are put in front from the lowest up, with at least four places: year 33 becomes 0033,
    // and a year above 9999 keeps all its digits.
    for (int i = 0; i < 4 || y > 0; ++i) {
        digits.insert(digits.begin(), char16_t(u'0' + y % 10));
        y /= 10;
    }
    return out + digits;
}

Text FormatClockDateTime(int64_t t) { return FormatClockDate(t) + u" " + FormatClockTime(t); }

int64_t SimulatedNow() {
    if (FixedLocalClock >= 0)
        return FixedLocalClock + ClockOffsetSeconds;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return FromTm(tm) + ClockOffsetSeconds;
}

int64_t CurrentUtcDate() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    return FromTm(tm);
}

void SetLocalClockForTests(int64_t t) { FixedLocalClock = t; }

int64_t ParseDateTime(std::u16string_view text) {
    text = Trimmed(text);
    std::u16string_view datePart = text, timePart;
    const size_t blank = text.find(u' ');
    if (blank != std::u16string_view::npos) {
        datePart = text.substr(0, blank);
        timePart = Trimmed(text.substr(blank + 1));
    }
    Text date(datePart);
    for (char16_t& c : date)
        if (c == u'/' || c == u'.')
            c = u'-';
    std::u16string_view fields[3];
    if (SplitAt(date, u'-', fields, 3) != 2)
        return -1;
    const int64_t a = FieldNumber(fields[0]), b = FieldNumber(fields[1]), c = FieldNumber(fields[2]);
    DateFields f;
    // The length of the first field decides the order: four characters mean year first, otherwise
    // the day comes first.
    if (fields[0].size() == 4) {
        f.year = a;
        f.month = b;
        f.day = c;
    } else {
        f.day = a;
        f.month = b;
        // A two-digit year falls in this century: 24 becomes 2024.
        f.year = c < 100 ? c + 2000 : c;
    }
    // Day 31 passes here for every month; MakeDateTime at the end turns down days such as 30
    // February.
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > 31 || f.year < 1970 || f.year > 2099)
        return -1;
    if (!timePart.empty()) {
        std::u16string_view t[3];
        const int64_t seps = SplitAt(timePart, u':', t, 3);
        f.hour = FieldNumber(t[0]);
        f.minute = seps >= 1 ? FieldNumber(t[1]) : 0;
        f.second = seps >= 2 ? FieldNumber(t[2]) : 0;
        if (f.hour < 0 || f.hour > 23 || f.minute < 0 || f.minute > 59 || f.second < 0 ||
            f.second > 59)
            return -1;
    }
    return MakeDateTime(f);
}

// TIME$ = "hh:mm[:ss]"  |  DATE$ = "dd-mm-yyyy"
void CmdSetTimeDate(std::u16string_view keyword, std::u16string_view text) {
    SetStatementText(text);
    if (!AcceptToken("=")) {
        RaiseError(u"Expected =");
        return;
    }
    const Text value(Trimmed(EvaluateString()));
    if (ErrorPending)
        return;
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    // Read once, so the fields kept from the present time and the difference added to the offset
    // refer to the same moment.
    const int64_t now = SimulatedNow();
    int64_t updated = -1;
    if (EqualsNoCase(keyword, u"TIME$")) {
        std::u16string_view parts[3];
        const int64_t colons = SplitAt(value, u':', parts, 3);
        if (colons < 1 || colons > 2) {
            RaiseError(u"Invalid time (use hh:mm:ss)");
            return;
        }
        DateFields f = SplitDateTime(now);
        f.hour = FieldNumber(parts[0]);
        f.minute = FieldNumber(parts[1]);
        f.second = colons == 2 ? FieldNumber(parts[2]) : 0;
        if (f.hour < 0 || f.hour > 23 || f.minute < 0 || f.minute > 59 || f.second < 0 ||
            f.second > 59) {
            RaiseError(u"Invalid time (use hh:mm:ss)");
            return;
        }
        updated = DaysFromCivil(f.year, f.month, f.day) * 86400 + f.hour * 3600 + f.minute * 60 +
                  f.second;
    } else {
        // The present time of day is appended so that setting the date leaves it unchanged.
        // Accepted years start at 1970, so a negative result can only mean failure.
        updated = ParseDateTime(value + u" " + FormatClockTime(now));
        if (updated < 0) {
            RaiseError(u"Invalid date (use dd-mm-yyyy)");
            return;
        }
    }
    // The difference is added, not stored, because now already includes the old offset: with an
    // offset of 60, moving the clock 30 seconds ahead gives 90.
    ClockOffsetSeconds += updated - now;
}

} // namespace tav
