#pragma once
// Date-time formatting with Delphi-style patterns ("dd mmm yyyy hh:mm:ss").
//
// Codes (letters in any case):
//   d dd          day of month, without / with a leading zero
//   ddd dddd      short / long day name ("Mon", "Monday")
//   ddddd dddddd  short date ("7 Mar 2012") / long date ("Wednesday, 7 March 2012")
//   m mm          month number; minutes when it follows an hour code or
//                 precedes a seconds code (see below)
//   mmm mmmm      short / long month name ("Mar", "March")
//   y yy / yyyy   two-digit / four-digit year (three or more y give four digits)
//   h hh          hour (12-hour clock when an am/pm code follows before the next h)
//   n nn          minutes
//   s ss          seconds
//   z zzz         milliseconds, without / with leading zeros
//   t tt          short time ("09:05") / long time ("09:05:03")
//   c             short date, a space and the long time
//   am/pm a/p     "am"/"pm" resp. "a"/"p", in the letter case written
//   ampm          "AM" / "PM"
//   '...' "..."   literal text (an unterminated quote runs to the end)
// Every other character stands for itself. An empty pattern behaves as "c".
//
// "m"/"mm" mean minutes when the letter code before them (literals, spaces
// and punctuation are skipped) was an hour code, or when the next letter
// code after them is a seconds code: "hh:mm", "h 'h' mm", "mm:ss".
//
// Names and the short/long date and time layouts are English and fixed
// (QLocale::c()), so a log written with this does not change with the
// user's locale settings.
#include <QDateTime>
#include <QString>

QString FormatDateTime(const QString& pattern, const QDateTime& dateTime);
