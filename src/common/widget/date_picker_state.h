#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The state of the date picker: the chosen day, the month on show and the range of selectable days, with
// the moves of its buttons and keys. Texts follow the app's language.
class DatePickerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDate firstDate READ firstDate WRITE setFirstDate NOTIFY rangeChanged)
    Q_PROPERTY(QDate lastDate READ lastDate WRITE setLastDate NOTIFY rangeChanged)
    Q_PROPERTY(QDate selectedDate READ selectedDate WRITE select NOTIFY selectedDateChanged)
    Q_PROPERTY(int shownYear READ shownYear NOTIFY shownMonthChanged)
    // 1 to 12.
    Q_PROPERTY(int shownMonth READ shownMonth NOTIFY shownMonthChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY shownMonthChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY shownMonthChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY textsChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY textsChanged)
    // "zh_CN" or "en_US": the locale of the grid's day names and first day of the week.
    Q_PROPERTY(QString localeName READ localeName NOTIFY textsChanged)
    Q_PROPERTY(QList<int> years READ years NOTIFY rangeChanged)
    // The shown year's place in `years`.
    Q_PROPERTY(int shownYearIndex READ shownYearIndex NOTIFY shownMonthChanged)
    Q_PROPERTY(int selectedYear READ selectedYear NOTIFY selectedDateChanged)
    Q_PROPERTY(int selectedMonth READ selectedMonth NOTIFY selectedDateChanged)
    Q_PROPERTY(int selectedDay READ selectedDay NOTIFY selectedDateChanged)
    // What the month buttons do, for their accessible names.
    Q_PROPERTY(QString previousMonthName READ previousMonthName NOTIFY textsChanged)
    Q_PROPERTY(QString nextMonthName READ nextMonthName NOTIFY textsChanged)

public:
    explicit DatePickerState(QObject *parent = nullptr);

    QDate firstDate() const { return m_first; }
    QDate lastDate() const { return m_last; }
    void setFirstDate(QDate date);
    void setLastDate(QDate date);
    QDate selectedDate() const { return m_selected; }
    int shownYear() const { return m_year; }
    int shownMonth() const { return m_month; }
    bool canGoBack() const;
    bool canGoForward() const;
    QString monthTitle() const;
    QString selectedText() const;
    QString localeName() const;
    QList<int> years() const;
    int shownYearIndex() const { return m_year - m_first.year(); }
    int selectedYear() const { return m_selected.year(); }
    int selectedMonth() const { return m_selected.month(); }
    int selectedDay() const { return m_selected.day(); }
    QString previousMonthName() const;
    QString nextMonthName() const;

    // Chooses a day (held within the range) and shows its month; an invalid date chooses nothing.
    Q_INVOKABLE void select(QDate date);
    Q_INVOKABLE bool isSelectable(QDate date) const;
    // The same by year, month (1 to 12) and day, as the grid's cells give them (no time zone involved).
    Q_INVOKABLE void selectDay(int year, int month, int day);
    Q_INVOKABLE bool isSelectableDay(int year, int month, int day) const;
    Q_INVOKABLE bool isSelectedDay(int year, int month, int day) const;
    // The month on show, held within the range.
    Q_INVOKABLE void showMonth(int year, int month);
    Q_INVOKABLE void previousMonth();
    Q_INVOKABLE void nextMonth();
    // The year chooser: same month of that year.
    Q_INVOKABLE void showYear(int year);
    // Keys: arrows move the chosen day by days or weeks, Page Up and Page Down by months (the day of the
    // month kept where the month has it).
    Q_INVOKABLE void moveDays(int days);
    Q_INVOKABLE void moveMonths(int months);

Q_SIGNALS:
    void rangeChanged();
    void selectedDateChanged();
    void shownMonthChanged();
    void textsChanged();

private:
    QDate clamp(QDate date) const;
    void setShown(int year, int month);

    QDate m_first{2000, 1, 1};
    QDate m_last{2100, 1, 1};
    QDate m_selected;
    int m_year = 2000;
    int m_month = 1;
};
