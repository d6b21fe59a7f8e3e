#pragma once
// The accelerator's one failure record: a result code and the place that raised it. Raised by
// value, caught by reference at the program's entry points.

#include "AccWinCodes.h"

#include <QString>

#include <cstdint>
#include <exception>

class CQzvException : public std::exception
{
public:
    CQzvException(std::int32_t code, std::uint32_t line, const char *file, const char *function)
        : m_code(code), m_line(line), m_file(file), m_function(function)
    {
    }

    std::int32_t Code() const { return m_code; }
    std::uint32_t Line() const { return m_line; }
    const char *File() const { return m_file; }
    const char *Function() const { return m_function; }

    // The message "ERROR: 0x%08x @ <function> (<file>: <line>)\n<system text>" into buffer, cut to
    // size - 1 characters and NUL-terminated. False, with an empty buffer, when the system has no
    // text for the code. helpContext (when given) becomes 0.
    bool GetErrorMessage(char16_t *buffer, std::uint32_t size, std::uint32_t *helpContext = nullptr) const;
    // The same through a buffer of 512 characters, as the error box shows it.
    QString ErrorMessage(std::uint32_t size = 512) const;

    const char *what() const noexcept override { return m_function; }

private:
    std::int32_t m_code;
    std::uint32_t m_line;
    const char *m_file;
    const char *m_function;
};

// The result code of a caught exception that is not a CQzvException.
std::int32_t HResultFromException(const std::exception &e);

// The source file name without its folders.
constexpr const char *QzvBaseName(const char *path)
{
    const char *base = path;
    for (const char *p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    return base;
}

#define QZV_THROW(code, function) throw CQzvException((code), __LINE__, QzvBaseName(__FILE__), (function))
#define QZV_THROW_WIN32(error, function) QZV_THROW(wincode::hresultFromWin32(std::int32_t(error)), (function))
