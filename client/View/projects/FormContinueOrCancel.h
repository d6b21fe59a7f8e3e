#pragma once
// The question the farm's notice of rendered priority frames raises: render the rest of the job
// or cancel it. One page per notice, inside its own shell; the third button opens the job's local
// result folder so the priority frames can be looked at first.

#include <QString>
#include <QWidget>

class QPushButton;
class QTextBrowser;

class FormContinueOrCancel : public QWidget
{
    Q_OBJECT
public:
    // renderFlag: 0 online order, 1 offline project job (no folder button), -1 not given.
    FormContinueOrCancel(const QString &transId, const QString &strOperator, const QString &userName, int renderFlag,
                         QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;

    // The job's result folder: <ResultDir>/<user>/<transId> on this host; empty when the user name
    // or the job number is not one safe path segment, or the setting names no absolute folder.
    static QString resultFolder(const QString &resultDir, const QString &userName, const QString &transId);

signals:
    void signalSendContinueOrCancel(int result, QString strTransID, QString strOperator);

public slots:
    void on_btnContinue_clicked();
    void on_btnCancel_clicked();
    void on_btnOpenResultFolder_clicked();

private:
    void decide(int result);

    QString m_transId;
    QString m_operator;
    QString m_userName;
    int m_renderFlag = -1;
    QTextBrowser *textBrowser = nullptr;
    QPushButton *btnOpenResultFolder = nullptr;
    QPushButton *btnContinue = nullptr;
    QPushButton *btnCancel = nullptr;
};
