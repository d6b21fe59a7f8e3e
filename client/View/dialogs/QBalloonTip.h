#pragma once
// A small yellow tip window with a rounded outline and an arrow pointing at a screen position.
// Only one exists at a time; it closes on a click, its close button, its time-out (unless the
// mouse rests on it) or the end of the tray icon it speaks for.

#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

class QBalloonTip : public QWidget
{
    Q_OBJECT
public:
    enum Icon { NoIcon, Information, Warning, Critical };

    // Replaces any balloon; with an empty title and message none is shown. A negative time-out is
    // 10000 ms.
    static void showTip(Icon icon, const QString &title, const QString &message, QSystemTrayIcon *trayIcon,
                        const QPoint &pos, int timeout, bool showArrow = true);
    static void hideTip();
    static bool isTipVisible();
    // The balloon showing now (tests read its place and text); null when none.
    static QBalloonTip *current();

    QString message() const { return m_message; }
    bool arrowAtTop() const { return m_arrowAtTop; }
    bool arrowAtLeft() const { return m_arrowAtLeft; }

    ~QBalloonTip() override;

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QBalloonTip(Icon icon, const QString &title, const QString &message, QSystemTrayIcon *trayIcon);
    void balloon(const QPoint &pos, int timeout, bool showArrow);

    QPointer<QSystemTrayIcon> trayIcon;
    QPixmap face;
    int timerId = -1;
    QString m_message;
    bool m_arrowAtTop = true;
    bool m_arrowAtLeft = true;
};
