/*
 * Renders a failure record as text for display and maps caught exceptions to result codes.
 * ErrorMessage is a wrapper that supplies the buffer GetErrorMessage fills.
 */
#include "CQzvException.h"

#include "AccSystem.h"

#include <new>

bool CQzvException::GetErrorMessage(char16_t *buffer, std::uint32_t size, std::uint32_t *helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    const std::u16string system = platform::acc::systemMessage(m_code);
    if (system.empty()) {
        if (buffer && size)
            buffer[0] = 0;
        return false;
    }
    const QString text = QString::asprintf("ERROR: 0x%08x @ %s (%s: %u)\n", unsigned(m_code), m_function, m_file,
                                           unsigned(m_line)) +
                         QString::fromStdU16String(system);
    if (buffer && size) {
        // One place is kept for the terminator: size 8 holds at most 7 characters. The return
        // value stays true when the text is cut.
        const std::uint32_t n = std::uint32_t(text.size()) < size - 1 ? std::uint32_t(text.size()) : size - 1;
        for (std::uint32_t i = 0; i < n; ++i)
            buffer[i] = char16_t(text.at(int(i)).unicode());
        buffer[n] = 0;
    }
    return true;
}

QString CQzvException::ErrorMessage(std::uint32_t size) const
{
    // At least one element, so &buffer[0] is valid for size 0, where nothing is written and the
    // result is empty.
    std::u16string buffer(size ? size : 1, u'\0');
    GetErrorMessage(&buffer[0], size);
    return QString::fromUtf16(buffer.c_str());
}

std::int32_t HResultFromException(const std::exception &e)
{
    // A failure record keeps its own code.
    if (const auto *q = dynamic_cast<const CQzvException *>(&e))
        return q->Code();
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return wincode::E_OUTOFMEMORY_;
    return wincode::E_UNEXPECTED_;
}
