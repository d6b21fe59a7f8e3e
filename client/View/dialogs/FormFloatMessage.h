#pragma once
// The page of a pop-up notice: one word-wrapped line of text on a white panel, shown in a
// self-deleting shell that slides up in the desktop's bottom-right corner.

#include "CornerNotices.h"

#include <QWidget>

class Dialog;
class QLabel;

class FormFloatMessage : public QWidget
{
    Q_OBJECT
public:
    explicit FormFloatMessage(QWidget *parent = nullptr);

    void showMessage(const QString &text);
    QString message() const;

    static constexpr int kMaxBalloonStandIns = CornerNotices::kMaxStandIns;

    // The floating message: text in a shell titled title, in the corner's column of notices (or
    // waiting for a place there), deleted when it goes; it stays until it is closed.
    static Dialog *popUp(const QString &title, const QString &text);
    // What a tray balloon becomes on a desktop without a tray: the floating message, gone by
    // itself after the balloon's time (ms) from its showing, as the balloon would be. At most five
    // stand or wait: the same title and text standing or waiting is not shown twice (the standing
    // one is raised and its time starts again, a waiting one takes the newer time), and a sixth
    // sends the oldest away.
    static Dialog *standInForBalloon(const QString &title, const QString &text, int ms);
    // The title of every floating message: "%1消息" with the product's caption, the product's
    // name where the caption is empty, so that each reads alike ("Korvane消息").
    static QString titleFor(const QString &productTitle);

private:
    QLabel *label_Msg;
};
