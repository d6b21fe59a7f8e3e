#pragma once
// The one-line announcement strip of the list screens. Texts scroll up through the strip one
// after the other; the pointer over the strip pauses it (and, through the main window, every
// other strip), a click opens the shown announcement's page.
//
//   empty --data + show 0/1/2--> scrolling <--enter/leave--> paused
//     \--show -1--> "暂无公告" (stopped)

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class QGroupBox;
class QLabel;

class WidgetAnnouncement : public QWidget
{
    Q_OBJECT
public:
    // One pixel every 50 ms: a text takes about 3.7 s through the strip. Each step is a paint and a
    // flush to the display, so a step draws only the label from its cached picture.
    static constexpr int kTickMs = 50;

    explicit WidgetAnnouncement(QWidget *parent = nullptr);
    ~WidgetAnnouncement() override;

    // Tests run the scroll faster.
    void setTickInterval(int ms);
    int currentIndex() const { return current; }
    // The top of the text in the strip's rows (44 as a text comes in below them); it shows where
    // it crosses the strip's text line, rows 8 to 35.
    int textPosition() const { return textY; }
    QString shownText() const;
    // Running: not paused or stopped (it scrolls while it is also visible).
    bool isScrolling() const { return running; }
    bool isTicking() const { return tickTimer.isActive(); }

signals:
    void signalSetAnnouncementBtnEnabled(bool isEnabled);
    void signalGetUrlPage(QString strUrl);
    void signalAnnounceTimerState(bool state);

public slots:
    void slotRecvAnnounceData(QList<QString> list, QList<QString> list_Url, int total);
    void slotShowAnnouncement(int showType);
    void TimeOut();
    void slotAnnounceTimerState(bool state);
    void openUrl(QString strUrl);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCurrent();
    void moveText();
    void startTicking();
    void stopTicking();
    void updateTicking();

    int entryY = 44;
    int textY = 44;
    int current = 0;
    QList<QString> texts;
    QList<QString> urls;
    int total = 0;
    QGroupBox *panel = nullptr;
    QLabel *announcement = nullptr;
    QTimer tickTimer;
    QPointer<QWidget> watchedWindow;  // the window whose minimising stops the strip
    bool running = false;
    int tickMs = kTickMs;
};
