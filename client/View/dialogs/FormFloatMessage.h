#pragma once
// The page of a pop-up notice: one word-wrapped line of text on a white panel, shown in a
// self-deleting shell that slides up in the desktop's bottom-right corner.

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

    static constexpr int kMaxBalloonStandIns = 5;

    // The floating message: text in a shell titled title, slid up in the desktop's corner above
    // the corner notices standing, deleted when it goes; it stays until it is closed.
    static Dialog *popUp(const QString &title, const QString &text);
    // What a tray balloon becomes on a desktop without a tray: the floating message, gone by
    // itself after the balloon's time (ms), as the balloon would be. At most five stand: the same
    // title and text standing is raised and its time starts again rather than shown twice, and a
    // sixth replaces the oldest.
    static Dialog *standInForBalloon(const QString &title, const QString &text, int ms);
    // The title of every floating message: "%1消息" with the product's caption, the product's
    // name where the caption is empty, so that each reads alike ("Korvane消息").
    static QString titleFor(const QString &productTitle);

private:
    QLabel *label_Msg;
};
