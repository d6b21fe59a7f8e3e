#pragma once
// Header only: a page's tool row as a user meets it, to tell whether a list's arrival moves or
// changes it. One line for every button, combo box and edit shown in the row: its place and size
// in the page, enabled or greyed, and the picture it shows (by its pixels: two icons read from one
// file are one picture; "blank" for an icon that draws nothing).

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QCryptographicHash>
#include <QImage>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

// Lays the windows out as the event loop would, delivering nothing else: a layout that changes asks
// its parent's again by a posted event, one level a pass, so a single pass can leave it half done.
inline void settleLayouts()
{
    for (int pass = 0; pass < 32; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

inline QString pictureOf(const QAbstractButton *button)
{
    if (button->icon().isNull())
        return QStringLiteral("none");
    const QImage image = button->icon().pixmap(button->iconSize()).toImage();
    // An icon whose file is missing takes its room in the button and shows nothing.
    if (image.isNull())
        return QStringLiteral("blank");
    const QByteArray bytes(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().left(8));
}

// places: only where each control stands and its size, for a row whose states follow the list.
inline QStringList toolRowLooks(const QWidget *page, const QWidget *row, bool placesOnly = false)
{
    QStringList looks;
    const QList<QWidget *> children = row->findChildren<QWidget *>();
    for (const QWidget *w : children) {
        const auto *button = qobject_cast<const QAbstractButton *>(w);
        const bool control = button || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
                             || (qobject_cast<const QLineEdit *>(w) && !qobject_cast<const QComboBox *>(w->parentWidget())
                                 && !qobject_cast<const QAbstractSpinBox *>(w->parentWidget()));
        if (!control || !w->isVisibleTo(page))
            continue;
        const QPoint at = w->mapTo(page, QPoint());
        QString look = QStringLiteral("%1 at %2,%3 size %4x%5")
                           .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
                           .arg(at.x())
                           .arg(at.y())
                           .arg(w->width())
                           .arg(w->height());
        if (!placesOnly) {
            look += QStringLiteral(" %1 picture %2")
                        .arg(QLatin1String(w->isEnabled() ? "enabled" : "greyed"))
                        .arg(button ? pictureOf(button) : QStringLiteral("-"));
        }
        looks << look;
    }
    return looks;
}

// The looks into the test's output, one control a line, for a person comparing the two states.
inline void printToolRow(const char *when, const QStringList &looks)
{
    for (const QString &look : looks)
        qInfo("%s: %s", when, qPrintable(look));
}
