#pragma once

// What every bench prints: per-round ratios against its baseline as min / median / max, with the
// baseline's definition beside them and the load average before and after the run.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline std::string loadAverage()
{
    char text[128] = {};
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(text, sizeof text, f))
            text[0] = 0;
        std::fclose(f);
    }
    std::string s(text);
    // "1.00 0.50 0.25 1/300 4242": the three averages only.
    std::size_t spaces = 0, at = 0;
    for (; at < s.size() && spaces < 3; ++at)
        spaces += s[at] == ' ';
    s.resize(spaces == 3 ? at - 1 : s.size());
    return s.empty() ? std::string("unknown") : s;
}

struct Spread
{
    double min = 0, median = 0, max = 0;
};

inline Spread spread(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

// Times of ours and of the baseline, one pair per round (interleaved rounds, so that load hits both).
class Comparison
{
public:
    Comparison(std::string what, std::string baseline) : m_what(std::move(what)), m_baseline(std::move(baseline))
    {
        m_loadBefore = loadAverage();
    }

    void add(double oursMs, double baselineMs)
    {
        m_ours.push_back(oursMs);
        m_base.push_back(baselineMs);
        m_ratios.push_back(baselineMs > 0 ? oursMs / baselineMs : 0);
    }

    Spread ratio() const { return spread(m_ratios); }

    // Prints the times, the ratio and the baseline; target <= 0 prints none.
    void print(double target = 0) const
    {
        const Spread a = spread(m_ours), b = spread(m_base), r = spread(m_ratios);
        std::printf("%s\n", m_what.c_str());
        std::printf("  ours      ms  min %9.2f  median %9.2f  max %9.2f\n", a.min, a.median, a.max);
        std::printf("  baseline  ms  min %9.2f  median %9.2f  max %9.2f\n", b.min, b.median, b.max);
        std::printf("  ratio         min %9.2f  median %9.2f  max %9.2f  (%zu rounds", r.min, r.median, r.max,
                    m_ratios.size());
        if (target > 0)
            std::printf("; target <= %.2f", target);
        std::printf(")\n  baseline: %s\n", m_baseline.c_str());
        std::printf("  load average before %s, after %s\n", m_loadBefore.c_str(), loadAverage().c_str());
    }

private:
    std::string m_what, m_baseline, m_loadBefore;
    std::vector<double> m_ours, m_base, m_ratios;
};

} // namespace bench
