// Date and time functions of file formulas: day numbers of both date systems
// (the 1900 system with its 29 February 1900), months and day counts, week
// numbers, working days around weekends and holidays, and times of day.
// Expectations are what LibreOffice and Gnumeric compute where they agree
// with the format's definition, else the definition's.
#include "FileConformance.h"

namespace quadrell::test {
namespace {

TEST(FileConformanceDates, MonthsAndDayCounts) {
  CheckFileCases({
                     {"EDATE(DATE(2020,1,31),1)", "n:43890"},
                     {"EDATE(DATE(2020,3,31),-1)", "n:43890"},
                     {"EDATE(&quot;2024-01-31&quot;,1)", "n:45351"},
                     {"EDATE(45000,1.9)", "n:45031"},
                     {"EDATE(45000,-1.9)", "n:44972"},
                     {"EDATE(31,1)", "n:60"},
                     {"EOMONTH(43831,1)", "n:43890"},
                     {"EOMONTH(A1,-3)", "n:44926"},
                     {"EOMONTH(59,0)", "n:60"},
                     {"EOMONTH(61,-1)", "n:60"},
                     {"EOMONTH(45000.9,0.9)", "n:45016"},
                     {"EOMONTH(A2,0)", "n:45322"},
                     {"EOMONTH(45000,)", "n:45016"},
                     {"EOMONTH(1,-1)", "e:#NUM!"},
                     {"EOMONTH(-1,0)", "e:#NUM!"},
                     {"EOMONTH(2958465,1)", "e:#NUM!"},
                     {"EOMONTH(&quot;x&quot;,0)", "e:#VALUE!"},
                     {"EOMONTH(#N/A,0)", "e:#N/A"},
                     {"EOMONTH(45000,&quot;a&quot;)", "e:#VALUE!"},
                     {"_xlfn.DAYS(43900,43831)", "n:69"},
                     {"_xlfn.DAYS(&quot;2024-03-01&quot;,&quot;2024-01-01&quot;)", "n:60"},
                     {"_xlfn.DAYS(10.9,1.1)", "n:9"},
                     {"_xlfn.DAYS(1,&quot;x&quot;)", "e:#VALUE!"},
                     {"DAYS360(DATE(2020,1,31),DATE(2020,2,29))", "n:29"},
                     {"DAYS360(DATE(2020,2,29),DATE(2020,3,31))", "n:30"},
                     {"DAYS360(DATE(2020,2,29),DATE(2020,3,31),TRUE)", "n:31"},
                     {"DAYS360(DATE(2020,1,30),DATE(2020,3,31))", "n:60"},
                     {"DAYS360(DATE(2020,3,31),DATE(2020,1,30))", "n:-60"},
                     {"DAYS360(DATE(2020,1,15),DATE(2020,3,31))", "n:76"},
                     {"DAYS360(DATE(2021,1,31),DATE(2021,2,28),TRUE)", "n:28"},
                     {"DAYS360(60,90)", "n:30"},
                 },
                 "<row r=\"1\"><c r=\"A1\"><v>45000</v></c></row>"
                 "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>2024-01-15</t></is></c></row>");
}

// DATEDIF's "MD" counts back from the start's day in the month before the
// end's, which is negative where that day does not exist.
TEST(FileConformanceDates, DateDif) {
  CheckFileCases({
                     {"DATEDIF(DATE(2019,5,15),DATE(2021,3,10),&quot;y&quot;)", "n:1"},
                     {"DATEDIF(DATE(2019,5,15),DATE(2021,3,10),&quot;m&quot;)", "n:21"},
                     {"DATEDIF(DATE(2019,5,15),DATE(2021,3,10),&quot;ym&quot;)", "n:9"},
                     {"DATEDIF(DATE(2019,5,15),DATE(2021,3,10),&quot;yd&quot;)", "n:299"},
                     {"DATEDIF(DATE(2019,5,15),DATE(2021,3,10),&quot;md&quot;)", "n:23"},
                     {"DATEDIF(DATE(2020,1,31),DATE(2020,3,1),&quot;MD&quot;)", "n:-1"},
                     {"DATEDIF(DATE(2021,1,31),DATE(2021,3,1),&quot;md&quot;)", "n:-2"},
                     {"DATEDIF(DATE(2021,3,31),DATE(2021,5,1),&quot;md&quot;)", "n:0"},
                     {"DATEDIF(DATE(2020,1,31),DATE(2020,3,1),&quot;m&quot;)", "n:1"},
                     {"DATEDIF(DATE(2020,2,29),DATE(2021,2,28),&quot;y&quot;)", "n:0"},
                     {"DATEDIF(DATE(2020,2,29),DATE(2021,2,28),&quot;yd&quot;)", "n:365"},
                     {"DATEDIF(DATE(2020,10,15),DATE(2021,2,14),&quot;yd&quot;)", "n:122"},
                     {"DATEDIF(DATE(2019,3,1),DATE(2020,2,29),&quot;yd&quot;)", "n:365"},
                     {"DATEDIF(45000.7,45001.2,&quot;d&quot;)", "n:1"},
                     {"DATEDIF(43831,43900,&quot;d&quot;)", "n:69"},
                     {"DATEDIF(&quot;2024-01-15&quot;,&quot;2024-03-01&quot;,&quot;m&quot;)", "n:1"},
                     {"DATEDIF(DATE(2020,3,1),DATE(2020,1,31),&quot;d&quot;)", "e:#NUM!"},
                     {"DATEDIF(45000,45100,&quot;q&quot;)", "e:#NUM!"},
                     {"DATEDIF(45000,&quot;x&quot;,&quot;d&quot;)", "e:#VALUE!"},
                     {"DATEDIF(#N/A,45100,&quot;d&quot;)", "e:#N/A"},
                 });
}

TEST(FileConformanceDates, WeekNumbers) {
  CheckFileCases({
                     {"WEEKNUM(DATE(2024,1,6))", "n:1"},
                     {"WEEKNUM(DATE(2024,1,7))", "n:2"},
                     {"WEEKNUM(DATE(2024,1,7),2)", "n:1"},
                     {"WEEKNUM(DATE(2024,1,8),2)", "n:2"},
                     {"WEEKNUM(DATE(2024,12,31),1)", "n:53"},
                     {"WEEKNUM(DATE(2023,12,31),2)", "n:53"},
                     {"WEEKNUM(DATE(2024,1,3),11)", "n:1"},
                     {"WEEKNUM(DATE(2024,1,3),12)", "n:2"},
                     {"WEEKNUM(DATE(2024,1,3),13)", "n:2"},
                     {"WEEKNUM(DATE(2024,1,3),14)", "n:1"},
                     {"WEEKNUM(DATE(2024,1,3),17)", "n:1"},
                     {"WEEKNUM(DATE(2024,12,31),21)", "n:1"},
                     {"WEEKNUM(DATE(2021,1,1),21)", "n:53"},
                     {"WEEKNUM(45000)", "n:11"},
                     {"WEEKNUM(60)", "n:9"},
                     {"WEEKNUM(DATE(2024,12,31),3)", "e:#NUM!"},
                     {"WEEKNUM(&quot;x&quot;)", "e:#VALUE!"},
                     {"_xlfn.ISOWEEKNUM(DATE(2021,1,1))", "n:53"},
                     {"_xlfn.ISOWEEKNUM(DATE(2020,12,31))", "n:53"},
                     {"_xlfn.ISOWEEKNUM(DATE(2026,1,1))", "n:1"},
                     {"_xlfn.ISOWEEKNUM(DATE(2024,12,30))", "n:1"},
                     {"_xlfn.ISOWEEKNUM(&quot;x&quot;)", "e:#VALUE!"},
                 });
}

// Holidays in A1:A3 (1, 2 and 8 January 2024, a Monday, Tuesday and Monday),
// a text in A4, a holiday with a time of day in A5.
const char* kHolidays =
    "<row r=\"1\"><c r=\"A1\"><v>45292</v></c><c r=\"B1\"><v>45306</v></c></row>"
    "<row r=\"2\"><c r=\"A2\"><v>45293</v></c></row><row r=\"3\"><c r=\"A3\"><v>45299</v></c></row>"
    "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>x</t></is></c></row><row r=\"5\"><c r=\"A5\"><v>45300.5</v></c></row>";

TEST(FileConformanceDates, WorkingDays) {
  CheckFileCases({
                     {"NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,31))", "n:23"},
                     {"NETWORKDAYS(DATE(2024,1,31),DATE(2024,1,1))", "n:-23"},
                     {"NETWORKDAYS(DATE(2024,1,6),DATE(2024,1,7))", "n:0"},
                     {"NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,31),A1:A3)", "n:20"},
                     {"NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,31),A5)", "n:22"},
                     {"NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,31),{45292,45293,45292})", "n:21"},
                     {"NETWORKDAYS(45292.9,45293.1)", "n:2"},
                     {"NETWORKDAYS(A1,B1,)", "n:11"},
                     {"NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,31),#N/A)", "e:#N/A"},
                     {"NETWORKDAYS(DATE(2024,1,1),&quot;x&quot;)", "e:#VALUE!"},
                     {"_xlfn.NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,31),2)", "n:22"},
                     {"_xlfn.NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,31),7)", "n:23"},
                     {"_xlfn.NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,31),11)", "n:27"},
                     {"_xlfn.NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,31),17)", "n:27"},
                     {"_xlfn.NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,31),&quot;0000011&quot;)", "n:23"},
                     {"_xlfn.NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,31),&quot;1111111&quot;)", "n:0"},
                     {"_xlfn.NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,31),&quot;0000000&quot;)", "n:31"},
                     {"_xlfn.NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,31),)", "n:23"},
                     {"_xlfn.NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,31),1,A1:A3)", "n:20"},
                     {"_xlfn.NETWORKDAYS.INTL(DATE(2024,1,31),DATE(2024,1,1),&quot;1000001&quot;,A1:A3)", "n:-21"},
                     {"_xlfn.NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,31),&quot;000001&quot;)", "e:#VALUE!"},
                     {"_xlfn.NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,31),&quot;0000012&quot;)", "e:#VALUE!"},
                     {"_xlfn.NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,31),8)", "e:#NUM!"},
                     {"_xlfn.NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,31),0)", "e:#NUM!"},
                     {"WORKDAY(DATE(2024,1,5),1)", "n:45299"},
                     {"WORKDAY(DATE(2024,1,6),1)", "n:45299"},
                     {"WORKDAY(DATE(2024,1,6),-1)", "n:45296"},
                     {"WORKDAY(DATE(2024,1,6),0)", "n:45297"},
                     {"WORKDAY(DATE(2024,1,1),10,A1:A3)", "n:45308"},
                     {"WORKDAY(DATE(2024,1,10),-5,A1:A3)", "n:45289"},
                     {"WORKDAY(DATE(2024,1,1),1.9)", "n:45293"},
                     {"WORKDAY(DATE(2024,1,1),-1.9)", "n:45289"},
                     {"WORKDAY(DATE(2024,1,1),1000000)", "n:1445292"},
                     {"WORKDAY(59,1)", "n:60"},
                     {"WORKDAY(2958463,2)", "n:2958465"},
                     {"WORKDAY(2958463,3)", "e:#NUM!"},
                     {"WORKDAY(DATE(2024,1,1),-1000000)", "e:#NUM!"},
                     {"WORKDAY(DATE(2024,1,1),&quot;x&quot;)", "e:#VALUE!"},
                     {"WORKDAY(DATE(2024,1,1),1,#N/A)", "e:#N/A"},
                     {"_xlfn.WORKDAY.INTL(DATE(2024,1,5),1,11)", "n:45297"},
                     {"_xlfn.WORKDAY.INTL(DATE(2024,1,5),1,&quot;0000001&quot;)", "n:45297"},
                     {"_xlfn.WORKDAY.INTL(DATE(2024,1,5),1,7)", "n:45298"},
                     {"_xlfn.WORKDAY.INTL(DATE(2024,1,5),-3,7,A1:A3)", "n:45291"},
                     {"_xlfn.WORKDAY.INTL(DATE(2024,1,6),0,&quot;0000011&quot;)", "n:45297"},
                     {"_xlfn.WORKDAY.INTL(DATE(2024,1,5),1,)", "n:45299"},
                     {"_xlfn.WORKDAY.INTL(DATE(2024,1,5),1,&quot;1111111&quot;)", "e:#VALUE!"},
                     {"_xlfn.WORKDAY.INTL(DATE(2024,1,5),1,&quot;abc&quot;)", "e:#VALUE!"},
                     {"_xlfn.WORKDAY.INTL(DATE(2024,1,5),1,99)", "e:#NUM!"},
                 },
                 kHolidays);
}

TEST(FileConformanceDates, PartsAndTimes) {
  CheckFileCases({
                     {"HOUR(&quot;18:30&quot;)", "n:18"},
                     {"MINUTE(&quot;6:45 PM&quot;)", "n:45"},
                     {"SECOND(&quot;1:02:03&quot;)", "n:3"},
                     {"HOUR(1.75)", "n:18"},
                     {"HOUR(TRUE)", "n:0"},
                     {"MINUTE(0.5+1/1440)", "n:1"},
                     {"SECOND(TIME(0,0,59)+0.4/86400)", "n:59"},
                     {"SECOND(TIME(0,0,59)+0.6/86400)", "n:0"},
                     {"MINUTE(TIME(0,0,59)+0.6/86400)", "n:1"},
                     {"HOUR(&quot;x&quot;)", "e:#VALUE!"},
                     {"SECOND(#DIV/0!)", "e:#DIV/0!"},
                     {"DAY(&quot;2024-02-29&quot;)", "n:29"},
                     {"MONTH(&quot;15-Mar-2024&quot;)", "n:3"},
                     {"YEAR(2958465)", "n:9999"},
                     {"YEAR(2958466)", "e:#NUM!"},
                     {"WEEKDAY(45000,11)", "n:3"},
                     {"WEEKDAY(45000,17)", "n:4"},
                     {"WEEKDAY(45000,0)", "e:#NUM!"},
                     {"DATE(2024,14,35)", "n:45723"},
                     {"DATE(2024,0,0)", "n:45260"},
                     {"DATE(2024,-1,1)", "n:45231"},
                     {"DATE(1900,2,29)", "n:60"},
                     {"DATE(1900,3,0)", "n:60"},
                     {"DATE(1900,1,0)", "n:0"},
                     {"DATE(1899,12,31)", "n:693962"},
                     {"DATE(9999,12,31)", "n:2958465"},
                     {"DATE(10000,1,1)", "e:#NUM!"},
                     {"DATE(&quot;2024&quot;,1,1)", "n:45292"},
                     {"TIME(24,0,0)", "n:0"},
                     {"TIME(48,30,0)", "n:0.0208333333333333"},
                     {"TIME(1,-30,0)", "n:0.0208333333333333"},
                     {"TIME(32767,0,0)", "n:0.291666666666667"},
                     {"DATEVALUE(&quot;2024-01-15&quot;)", "n:45306"},
                     {"DATEVALUE(&quot;1/15/2024&quot;)", "n:45306"},
                     {"DATEVALUE(&quot;15-Jan-2024&quot;)", "n:45306"},
                     {"DATEVALUE(&quot;January 15, 2024&quot;)", "n:45306"},
                     {"DATEVALUE(&quot;15 January 2024&quot;)", "n:45306"},
                     {"DATEVALUE(&quot;2024/01/15&quot;)", "n:45306"},
                     {"DATEVALUE(&quot;2024-01-15 18:30&quot;)", "n:45306"},
                     {"DATEVALUE(&quot;Jan 2024&quot;)", "n:45292"},
                     {"DATEVALUE(&quot;2024-1-5&quot;)", "n:45296"},
                     {"DATEVALUE(&quot;5-Jan-24&quot;)", "n:45296"},
                     {"DATEVALUE(&quot;Jan 5, 24&quot;)", "n:45296"},
                     {"DATEVALUE(&quot;Jan 15&quot;)=DATE(YEAR(TODAY()),1,15)", "b:TRUE"},
                     {"DATEVALUE(&quot;1/15&quot;)=DATE(YEAR(TODAY()),1,15)", "b:TRUE"},
                     {"DATEVALUE(&quot;x&quot;)", "e:#VALUE!"},
                     {"TIMEVALUE(&quot;18:30&quot;)", "n:0.770833333333333"},
                     {"TIMEVALUE(&quot;6:30:15 PM&quot;)", "n:0.771006944444444"},
                     {"TIMEVALUE(&quot;2024-01-15 06:00&quot;)", "n:0.25"},
                     {"TIMEVALUE(&quot;12:00 AM&quot;)", "n:0"},
                     {"TIMEVALUE(&quot;25:00&quot;)", "n:0.0416666666666667"},
                     {"TIMEVALUE(&quot;2024-01-15&quot;)", "n:0"},
                     {"TODAY()=INT(NOW())", "b:TRUE"},
                     {"NOW()-TODAY()&lt;1", "b:TRUE"},
                 });
}

// The 1904 system counts 1 January 1904 as day 0 (43831 is 2 January 2024);
// every date function reads and gives its day numbers.
TEST(FileConformanceDates, DateFunctionsIn1904) {
  FileBook book;
  book.workbookPr = "date1904=\"1\"";
  book.sheets[0].second = "<row r=\"1\"><c r=\"A1\"><v>43831</v></c><c r=\"B1\"><v>43832</v></c></row>";
  CheckFileCases(book, {
                           {"EDATE(43831,1)", "n:43862"},
                           {"EOMONTH(43831,0)", "n:43860"},
                           {"_xlfn.DAYS(43900,43831)", "n:69"},
                           {"DAYS360(43831,43900)", "n:69"},
                           {"WEEKNUM(43831)", "n:1"},
                           {"_xlfn.ISOWEEKNUM(43831)", "n:1"},
                           {"WORKDAY(43831,5)", "n:43838"},
                           {"NETWORKDAYS(43831,43900)", "n:50"},
                           {"DATEDIF(43831,43900,&quot;m&quot;)", "n:2"},
                           {"YEAR(0)", "n:1904"},
                           {"WEEKDAY(0)", "n:6"},
                           {"DATE(1904,1,1)", "n:0"},
                           {"DATE(1903,12,31)", "e:#NUM!"},
                           {"A1-B1", "n:-1"},
                           {"&quot;2024-01-15&quot;+0", "n:43844"},
                           {"DATEVALUE(&quot;2024-01-15&quot;)", "n:43844"},
                           {"DATE(2024,1,15)=43844", "b:TRUE"},
                           {"TODAY()=INT(NOW())", "b:TRUE"},
                       });
}

}  // namespace
}  // namespace quadrell::test
