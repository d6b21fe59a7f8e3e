#pragma once
// What every list screen of the main window shares: the announcement strip at its top, relayed
// from the main window, and the transfer-list button that the main window shows while uploads or
// downloads are listed. The screens add their own widgets below the bar (body()).

#include <QList>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class WidgetAnnouncement;

class AnnouncementPage : public QWidget
{
    Q_OBJECT
public:
    explicit AnnouncementPage(QWidget *parent = nullptr);

    WidgetAnnouncement *announcementStrip() const { return m_announcement; }
    QPushButton *transListButton() const { return m_transListBtn; }

signals:
    void signalShowTransList();
    void signalAnnounceTimerState(bool state);

public slots:
    void slotShowTransBtn(int show);
    void slotRecvAnnounceData(QList<QString> list, QList<QString> list_Url, int total);
    void slotShowAnnouncement(int showType);
    void slotAnnounceTimerState(bool state);

protected:
    // The screen's own area below the bar.
    QVBoxLayout *body() const { return m_body; }
    // A placeholder screen says what it is until it is built.
    void setPlaceholderText(const QString &text);
    // Pages whose form has them in their bottom row (the project pages) take the transfer button,
    // in its holder "widgetTransBtn", and the strip there; the bar above goes.
    void placeInRow(QWidget *owner, QHBoxLayout *row);

private:
    WidgetAnnouncement *m_announcement = nullptr;
    QPushButton *m_transListBtn = nullptr;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_bar = nullptr;
};
