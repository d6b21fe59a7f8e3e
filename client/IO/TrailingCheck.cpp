/*
 * Runs a body's bytes in order through one check value on a TrailingWork thread, while the body is
 * still arriving.
 */
#include "TrailingCheck.h"

TrailingCheck::TrailingCheck(int module, int cmd, const char *data, qint64 size, std::function<void(int)> onDone)
    : m_check(module, cmd)
    , m_work(
          QStringLiteral("check value"), data, size,
          [this](const char *bytes, qint64 n) {
              m_check.add(bytes, n);
              return true;
          },
          [this, onDone = std::move(onDone)] {
              m_value = m_check.value();
              if (onDone)
                  onDone(m_value);
          })
{
}

int TrailingCheck::wait()
{
    m_work.wait();
    // Needs no lock: m_value is written before the work marks its end under its mutex.
    return m_value;
}
