#pragma once
// The controller of the project file upload, on the controllers' thread. It carries the whole surface that the
// factory wires; what each slot does comes with its screen (until then a slot changes nothing).

#include "TransferRecords.h"
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class TablesProcess;

class CtrlUploadProjectFile : public QObject
{
    Q_OBJECT
public:
    explicit CtrlUploadProjectFile(QObject *parent = nullptr);

    void setTable(TablesProcess *ptable) { m_pTablesProcess = ptable; }
    void setUserName(QString username) { m_strUserName = username; }

public slots:
    void slotRecvData(QByteArray data, int farmid);
    void slotUploadProjectFile_DoOverride(int isFile, QString uploadDir, int override, QByteArray baJson);
    void slotUploadProjectFile(QStringList fileLocalPathList, QString strUploadPath, QString strProjectNum);

signals:
    void signalSendUploadFileInfo(QList<FileUploadMsg_c> list, QString uploaddir, int override, int isfile);
    void signalshowTrayMsg(int type);
    void signalHideDlg();
    void signalShowDialogAskOverride(QString name, int isFile, QString uploadDir, QByteArray baJson);
    void signalUpdate_OfflineSkyDrive();

private:
    TablesProcess *m_pTablesProcess = nullptr;
    QString m_strUserName;
};
