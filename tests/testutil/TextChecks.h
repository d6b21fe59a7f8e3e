#pragma once
// Header only: checks on the texts a screen shows.

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

// True when text holds a CJK ideograph: Chinese of the client's own on an English screen.
inline bool hasChinese(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff)
            return true;
    }
    return false;
}

// The screens' language for what follows: English from the built translation qm, else Chinese
// (the client's own). False when the translation cannot be read.
inline bool speak(QTranslator &translator, bool english, const QString &qm)
{
    QCoreApplication::removeTranslator(&translator);
    if (!english)
        return true;
    if (!translator.load(qm))
        return false;
    QCoreApplication::installTranslator(&translator);
    return true;
}
