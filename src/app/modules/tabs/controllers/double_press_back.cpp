/*
 * Judges a back press against the remembered one: exactly 2,000,000 µs apart still leaves.
 */
#include "app/modules/tabs/controllers/double_press_back.h"

DoublePressBack::Result DoublePressBack::press(qint64 nowUs)
{
    if (!m_last || nowUs - *m_last > kWindowUs) {
        m_last = nowUs;
        return Result::Hint;
    }
    m_last.reset();
    return Result::Leave;
}
