#pragma once
// Dates as the screens count them (days since 1899-12-30, fraction = time of
// day) and their conversions to Qt's types. Local wall-clock throughout: no
// time zone is applied in either direction.
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <functional>

#include "rtl/variant.h"

namespace rtl {

// The day 0 of the day count.
inline QDate dayZero() { return QDate(1899, 12, 30); }

// Splits a day count into date and time of day, to the millisecond. As in the
// original count, a negative value's fraction is the time of that day
// (-1.25 is 1899-12-29 06:00).
QDate toQDate(DateTime d);
QTime toQTime(DateTime d);
QDateTime toQDateTime(DateTime d);  // local wall-clock
DateTime fromQDate(const QDate& date);
DateTime fromQDateTime(const QDateTime& dt);  // its wall-clock date and time

// Building and splitting.
DateTime EncodeDate(int year, int month, int day);                // throws rtl::Exception on an invalid date
DateTime EncodeTime(int hour, int minute, int second, int msec);  // fraction only; throws when invalid
bool TryEncodeDate(int year, int month, int day, DateTime& out);
void DecodeDate(DateTime d, int& year, int& month, int& day);
void DecodeTime(DateTime d, int& hour, int& minute, int& second, int& msec);

// The clock of the screens. Tests move it with setClockForTests; an empty
// function restores the system clock.
DateTime Now();
DateTime Date();  // today at 00:00
DateTime Time();  // the time of day only
void setClockForTests(std::function<DateTime()> clock);
// How far a test clock has moved the server's time (ms); the server-time
// routine adds it, so the server moves with the station. 0 outside tests.
qint64 serverShiftForTests();
void setServerShiftForTests(qint64 ms);

double Trunc(double d);  // toward zero
double Frac(double d);   // d - Trunc(d)
DateTime IncDay(DateTime d, int days = 1);
// Whole days between two moments, ignoring the sign (partial days do not count).
int DaysBetween(DateTime a, DateTime b);

}  // namespace rtl
