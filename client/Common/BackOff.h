#pragma once
// The retry delay after failures: 1 s after the first, 5 s after the second, 25 s after every
// later one, until a success starts it over. One value per thing that retries (the business link,
// each kind of file link); the steps are settable so tests run in milliseconds.

class BackOff
{
public:
    static constexpr int kFirstMs = 1000, kSecondMs = 5000, kLastMs = 25000;

    constexpr BackOff() = default;
    constexpr BackOff(int first, int second, int last) : m_steps{first, second, last} {}

    void setSteps(int first, int second, int last)
    {
        m_steps[0] = first;
        m_steps[1] = second;
        m_steps[2] = last;
    }
    // Advances after a failure and returns the delay before the next try.
    int next()
    {
        if (m_current <= 0)
            m_current = m_steps[0];
        else if (m_current < m_steps[1])
            m_current = m_steps[1];
        else
            m_current = m_steps[2];
        return m_current;
    }
    // The delay last handed out; 0 before the first failure and after a success.
    int current() const { return m_current; }
    // A success: the next failure waits the first step again.
    void reset() { m_current = 0; }

private:
    int m_steps[3] = {kFirstMs, kSecondMs, kLastMs};
    int m_current = 0;
};
