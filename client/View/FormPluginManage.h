#pragma once
// The plug-in page as the login window needs it: the host versions found on this machine, as the
// comma-separated text that every login request carries.

#include <QWidget>

class QLabel;

class FormPluginManage : public QWidget
{
    Q_OBJECT
public:
    explicit FormPluginManage(QWidget *parent = nullptr);

    // Rescans the 3ds Max installations named in the registry.
    void LoadInfo(bool rescan);
    QString maxVersions() const { return m_strMaxVersions; }

public slots:
    void slotOneAddPlugin();

signals:
    void signalPluginState(int state);

private:
    QLabel *m_labelVersions;
    QString m_strMaxVersions;
};
