#include "common/widget/date_picker_state.h"

#include "common/langs/langs.h"

#include <QLocale>

#include <algorithm>

DatePickerState::DatePickerState(QObject *parent)
    : QObject(parent)
{
    const QDate today = QDate::currentDate();
    m_selected = clamp(today);
    m_year = m_selected.year();
    m_month = m_selected.month();
    connect(Lang::instance(), &Lang::languageChanged, this, &DatePickerState::textsChanged);
}

void DatePickerState::setFirstDate(QDate date)
{
    if (!date.isValid() || date == m_first)
        return;
    m_first = date;
    if (m_last < m_first)
        m_last = m_first;
    Q_EMIT rangeChanged();
    Q_EMIT shownMonthChanged();
    select(m_selected);
}

void DatePickerState::setLastDate(QDate date)
{
    if (!date.isValid() || date == m_last)
        return;
    m_last = date;
    if (m_first > m_last)
        m_first = m_last;
    Q_EMIT rangeChanged();
    Q_EMIT shownMonthChanged();
    select(m_selected);
}

QDate DatePickerState::clamp(QDate date) const
{
    if (date < m_first)
        return m_first;
    if (date > m_last)
        return m_last;
    return date;
}

bool DatePickerState::isSelectable(QDate date) const
{
    return date.isValid() && date >= m_first && date <= m_last;
}

void DatePickerState::select(QDate date)
{
    if (!date.isValid())
        return;
    const QDate chosen = clamp(date);
    if (chosen != m_selected) {
        m_selected = chosen;
        Q_EMIT selectedDateChanged();
        Q_EMIT textsChanged();
    }
    setShown(chosen.year(), chosen.month());
}

void DatePickerState::setShown(int year, int month)
{
    // Held between the months of the first and the last day.
    const int wanted = year * 12 + (month - 1);
    const int lowest = m_first.year() * 12 + (m_first.month() - 1);
    const int highest = m_last.year() * 12 + (m_last.month() - 1);
    const int shown = std::clamp(wanted, lowest, highest);
    const int y = shown / 12;
    const int m = shown % 12 + 1;
    if (y == m_year && m == m_month)
        return;
    m_year = y;
    m_month = m;
    Q_EMIT shownMonthChanged();
    Q_EMIT textsChanged();
}

void DatePickerState::showMonth(int year, int month)
{
    setShown(year, month);
}

void DatePickerState::previousMonth()
{
    setShown(m_year, m_month - 1);
}

void DatePickerState::nextMonth()
{
    setShown(m_year, m_month + 1);
}

void DatePickerState::showYear(int year)
{
    setShown(year, m_month);
}

bool DatePickerState::canGoBack() const
{
    return m_year * 12 + m_month > m_first.year() * 12 + m_first.month();
}

bool DatePickerState::canGoForward() const
{
    return m_year * 12 + m_month < m_last.year() * 12 + m_last.month();
}

void DatePickerState::moveDays(int days)
{
    select(m_selected.addDays(days));
}

void DatePickerState::moveMonths(int months)
{
    select(m_selected.addMonths(months));
}

QString DatePickerState::localeName() const
{
    return Langs::current() == AppLang::En ? QStringLiteral("en_US") : QStringLiteral("zh_CN");
}

QString DatePickerState::monthTitle() const
{
    if (Langs::current() == AppLang::En)
        return QLocale(QLocale::English, QLocale::UnitedStates).standaloneMonthName(m_month) + u' '
               + QString::number(m_year);
    return QString::number(m_year) + u'年' + QString::number(m_month) + u'月';
}

QString DatePickerState::selectedText() const
{
    if (!m_selected.isValid())
        return {};
    if (Langs::current() == AppLang::En)
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(m_selected, QStringLiteral("ddd, MMM d, yyyy"));
    return QLocale(QLocale::Chinese, QLocale::China).toString(m_selected, QStringLiteral("yyyy年M月d日 dddd"));
}

QList<int> DatePickerState::years() const
{
    QList<int> list;
    for (int y = m_first.year(); y <= m_last.year(); ++y)
        list.append(y);
    return list;
}

void DatePickerState::selectDay(int year, int month, int day)
{
    select(QDate(year, month, day));
}

bool DatePickerState::isSelectableDay(int year, int month, int day) const
{
    return isSelectable(QDate(year, month, day));
}

bool DatePickerState::isSelectedDay(int year, int month, int day) const
{
    return QDate(year, month, day) == m_selected;
}

QString DatePickerState::previousMonthName() const
{
    return Langs::current() == AppLang::En ? QStringLiteral("Previous month") : QStringLiteral("上个月");
}

QString DatePickerState::nextMonthName() const
{
    return Langs::current() == AppLang::En ? QStringLiteral("Next month") : QStringLiteral("下个月");
}
