#pragma once
// Texts that come again and again down a long listing (a camera, a state, an order number, a
// suffix) are kept once: a row's field takes the text met a few rows before instead of holding a
// copy of its own. A hundred thousand rows then cost their numbers and their unique texts.

#include <QString>

class TextShare
{
public:
    // text becomes the equal text kept here, or is kept for the rows that follow.
    void share(QString &text)
    {
        // Empty texts hold no memory, and a null one must stay null.
        if (text.isEmpty())
            return;
        for (const QString &kept : m_texts) {
            if (kept.size() == text.size() && kept == text) {
                text = kept;
                return;
            }
        }
        m_texts[m_next] = text;
        m_next = (m_next + 1) % kSlots;
    }

private:
    static constexpr int kSlots = 8;
    QString m_texts[kSlots];
    int m_next = 0;
};
