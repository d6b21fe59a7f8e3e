#pragma once
// Plays the farm's render nodes for a person trying the client by hand: once every file of an
// order made from a plug-in job has passed the farm's check, the order
// renders for a while, then its one frame is offered for download and pushed as a result (1/100).
// Only the farm program starts it; tests drive the result push themselves.

#include <QObject>
#include <QSet>
#include <QString>

class FarmFileStore;
class FarmServer;

class DemoRender : public QObject
{
    Q_OBJECT

public:
    DemoRender(FarmServer &business, FarmFileStore &store, const QString &folder, int renderMs, QObject *parent = nullptr);

    // The frame a finished order gets: a small PNG picture.
    static QByteArray framePicture(const QString &orderId);

private:
    void onChecked(qint64 fileId, int kind, int state);
    void render(const QString &orderId);

    FarmServer &m_business;
    FarmFileStore &m_store;
    const QString m_folder;
    const int m_renderMs;
    QSet<QString> m_passed;     // upload rows (ids as text) whose check passed
    QSet<QString> m_started;    // orders rendering or rendered
};
