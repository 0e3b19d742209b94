// The simulated board's date and time: the PC's clock plus an offset that TIME$ =,
// DATE$ =, the network time and the clock chip set. Dates are whole seconds since
// 1970-01-01 00:00:00 counted on the wall-clock fields, with no time zone applied.
#pragma once
#include "core/text.h"

#include <cstdint>
#include <string_view>

namespace tav {

// Seconds added to the PC's local time. Only TIME$ =, DATE$ =, WEB NTP and RTC GETTIME
// change it; no run, NEW or reset clears it, and it is not saved.
extern int64_t ClockOffsetSeconds;

struct DateFields {
    int64_t year = 1970;
    int64_t month = 1;  // 1 to 12
    int64_t day = 1;    // 1 to 31
    int64_t hour = 0;   // 0 to 23
    int64_t minute = 0; // 0 to 59
    int64_t second = 0; // 0 to 59
};

// The date-time of the fields; -1 when they name no real day or time.
int64_t MakeDateTime(const DateFields& f);
// The fields of a date-time (any value, negative ones too).
DateFields SplitDateTime(int64_t t);
// True for the moments of the years 1 to 9999, the range DATETIME$ takes.
bool IsDateTimeInRange(int64_t t);
// 0 Sunday to 6 Saturday.
int64_t WeekdayOf(int64_t t);

Text FormatClockTime(int64_t t);     // hh:mm:ss
Text FormatClockDate(int64_t t);     // dd-mm-yyyy
Text FormatClockDateTime(int64_t t); // dd-mm-yyyy hh:mm:ss

// The PC's local date and time plus ClockOffsetSeconds.
int64_t SimulatedNow();
// The PC's UTC date and time, without the offset.
int64_t CurrentUtcDate();

// dd-mm-yyyy, dd/mm/yy, yyyy-mm-dd... optionally followed by a blank and hh:mm[:ss];
// -1 when the text is no valid date.
int64_t ParseDateTime(std::u16string_view text);

// TIME$ = time$ and DATE$ = date$ (keyword "TIME$" or "DATE$", text after it).
void CmdSetTimeDate(std::u16string_view keyword, std::u16string_view text);

// Tests fix the PC's local time (seconds as a date-time); a negative value restores
// the real clock.
void SetLocalClockForTests(int64_t t);

} // namespace tav
