#pragma once

#include <QtGlobal>

#include <optional>

// The back key on the tab shell: a first press shows a hint, a second one within 2 s leaves the app.
class DoublePressBack
{
public:
    enum class Result { Hint, Leave };

    static constexpr qint64 kWindowUs = 2'000'000;

    // A back press at nowUs (a monotonic clock, microseconds) that the shell's own handler did not use.
    Result press(qint64 nowUs);
    // Starts the rule over (the shell's screen was rebuilt).
    void reset() { m_last.reset(); }

private:
    std::optional<qint64> m_last;
};
