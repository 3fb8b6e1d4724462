/*
 * Keeps every supported CONVERT style as one constant row and finds a row by a linear scan over
 * the style number, falling back to the style-120 row for numbers it lacks. Read order is looked
 * up through the style's last two digits, so a four-digit-year style borrows the order of its
 * two-digit twin.
 */
#include "platform/ado/date_styles.h"

namespace ado {
namespace {

using O = DateOrder;

// Also copied into kStyles, so DateStyleOf(120) and an unknown number such as 999 both yield the
// same contents.
constexpr DateStyle kDefault = {
    120, "yyyy-MM-dd hh:mm:ss", "YYYY-MM-DD HH24:MI:SS", nullptr, nullptr, O::DayFirst};

constexpr DateStyle kStyles[] = {
    {0, nullptr, nullptr, nullptr, nullptr, O::DayFirst},
    {100, nullptr, nullptr, nullptr, nullptr, O::DayFirst},
    {1, "MM/dd/yy", "MM/DD/YY", nullptr, nullptr, O::MonthFirst},
    {101, "MM/dd/yyyy", "MM/DD/YYYY", nullptr, nullptr, O::MonthFirst},
    {2, "yy.MM.dd", "YY.MM.DD", nullptr, nullptr, O::YearFirst},
    {102, "yyyy.MM.dd", "YYYY.MM.DD", nullptr, nullptr, O::YearFirst},
    {3, "dd/MM/yy", "DD/MM/YY", nullptr, nullptr, O::DayFirst},
    {103, "dd/MM/yyyy", "DD/MM/YYYY", nullptr, nullptr, O::DayFirst},
    {4, "dd.MM.yy", "DD.MM.YY", nullptr, nullptr, O::DayFirst},
    {104, "dd.MM.yyyy", "DD.MM.YYYY", nullptr, nullptr, O::DayFirst},
    {5, "dd-MM-yy", "DD-MM-YY", nullptr, nullptr, O::DayFirst},
    {105, "dd-MM-yyyy", "DD-MM-YYYY", nullptr, nullptr, O::DayFirst},
    {8, "hh:mm:ss", "HH24:MI:SS", nullptr, nullptr, O::DayFirst},
    {108, "hh:mm:ss", "HH24:MI:SS", nullptr, nullptr, O::DayFirst},
    {10, "MM-dd-yy", "MM-DD-YY", nullptr, nullptr, O::MonthFirst},
    {110, "MM-dd-yyyy", "MM-DD-YYYY", nullptr, nullptr, O::MonthFirst},
    {11, "yy/MM/dd", "YY/MM/DD", nullptr, nullptr, O::YearFirst},
    {111, "yyyy/MM/dd", "YYYY/MM/DD", nullptr, nullptr, O::YearFirst},
    {12, "yyMMdd", "YYMMDD", nullptr, nullptr, O::DayFirst},
    {112, "yyyyMMdd", "YYYYMMDD", nullptr, nullptr, O::DayFirst},
    {21, "yyyy-MM-dd hh:mm:ss.zzz", "YYYY-MM-DD HH24:MI:SS.MS", nullptr, nullptr, O::DayFirst},
    {121, "yyyy-MM-dd hh:mm:ss.zzz", "YYYY-MM-DD HH24:MI:SS.MS", nullptr, nullptr, O::DayFirst},
    {23, "yyyy-MM-dd", "YYYY-MM-DD", nullptr, nullptr, O::DayFirst},
    kDefault,
    {126, "yyyy-MM-ddThh:mm:ss", "YYYY-MM-DD\"T\"HH24:MI:SS", "yyyy-MM-ddThh:mm:ss.zzz",
     "YYYY-MM-DD\"T\"HH24:MI:SS.MS", O::DayFirst},
};

}  // namespace

const DateStyle& DateStyleOf(int style) {
  for (const DateStyle& s : kStyles)
    if (s.style == style) return s;
  return kDefault;
}

DateOrder DateOrderOf(int style) {
  // 103 % 100 gives 3, DayFirst; 126 gives 26, which has no row, so the fallback's DayFirst; a
  // negative style keeps its sign under %, so -101 gives -1 and also reads DayFirst.
  return DateStyleOf(style % 100).order;
}

}  // namespace ado
