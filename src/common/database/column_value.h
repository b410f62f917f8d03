#pragma once

#include <type_traits>
#include <utility>

// One column of a partial row, or one optional field given to a copy: absent, or present with a value.
// For a nullable column T is a std::optional, so that a present value may be empty (SQL NULL).
//
//     companion.alias = QString("Bank");   // present
//     companion.alias = std::nullopt;      // present and empty: written as NULL
//     companion.alias = {};                // absent
template<typename T>
class ColumnValue
{
public:
    using ValueType = T;

    ColumnValue() = default;

    template<typename U>
        requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::remove_cvref_t<U>, ColumnValue>)
    ColumnValue(U &&value) : m_present(true), m_value(std::forward<U>(value))
    {
    }

    static ColumnValue absent() { return {}; }

    bool present() const { return m_present; }
    // The value; a default-made T when absent.
    const T &value() const { return m_value; }
    T valueOr(const T &fallback) const { return m_present ? m_value : fallback; }

    bool operator==(const ColumnValue &other) const = default;

private:
    bool m_present = false;
    T m_value{};
};
