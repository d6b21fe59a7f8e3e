#pragma once
// Adding a batch to a project: the user types one new batch name (digits only, at most 15), the
// page checks it against the project's batches and asks for it to be saved; the farm's answer is
// shown in a message and, once acknowledged, the page is done. The page sends nothing itself: the
// main window forwards its change list to the farm and feeds it the batch lists that answer the
// newest ask, what each save of its project saved, and the answer to its own save while it waits.

#include "SendRecords.h"
#include "WebDiskRecords.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class FormBatchAdded : public QWidget
{
    Q_OBJECT
public:
    explicit FormBatchAdded(QWidget *parent = nullptr);

    // Before each showing: a fresh input for the project. Another project's batches are forgotten.
    void setProjectNum(const QString &projectNum);
    QString projectNum() const { return m_strProjectNum; }
    QList<RecvProjectBatch_c> batches() const { return m_listBatch; }
    // A new batch was sent and its save answer has not come yet.
    bool isWaitingForSave() const { return m_waitingForSave; }
    // The name of the save waited for, as sent (empty while none is).
    QString savingName() const { return m_waitingForSave ? m_nameAtSend.trimmed() : QString(); }
    QString errorText() const;
    bool isErrorShown() const;

    // The batch name rule: 1 to 15 ASCII digits.
    static bool isValidBatchName(const QString &name);
    // The message of a save answer with this status ("00", "01", another).
    static QString saveResultText(const QString &status);

    // A save not answered within this long is given up: the page says so and takes input again.
    static constexpr int kSaveTimeoutMs = 30000;
    // Milliseconds of a steady clock; tests pass their own and call checkSaveTimeout.
    void setClock(std::function<qint64()> clock);
    void checkSaveTimeout();

signals:
    void signalSendProjectChangeData(QList<ProjectBatch_c> list);
    void signalHideAddBatchDlg();

public slots:
    void slotGetProjectBatch(QList<RecvProjectBatch_c> list, bool isWinLoad, QString strStatus);
    // A project's batches: taken only when they are of this page's project.
    void slotGetProjectBatchOf(QList<RecvProjectBatch_c> list, bool isWinLoad, QString strStatus, QString projectnum);
    // What a save of this page's project saved, added to the batches new names are checked against.
    void slotMergeSavedBatchesOf(QList<RecvProjectBatch_c> saved, qint64 chooseId, QString projectnum);
    // The answer to the save waited for, with its status: the wait ends, and the page says how it went.
    void slotSaveAnswered(QString strStatus);
    // The save answer came but could not be read: the wait ends, and the page says so.
    void slotSaveUnreadable();

protected:
    // Closed while a save is on its way, the window waits no more: the user left it.
    void hideEvent(QHideEvent *event) override;

private slots:
    void on_m_pushButtonOK_clicked();
    void on_m_pushButtonCancel_clicked();

private:
    void buildForm();
    void showError(const QString &text);
    void endWait();

    QList<RecvProjectBatch_c> m_listBatch;
    QString m_strProjectNum;
    bool m_waitingForSave = false;
    std::function<qint64()> m_clock;
    qint64 m_sentAt = 0;
    QTimer m_saveTimer;
    QLineEdit *m_lineEditBatch = nullptr;
    QWidget *m_widgetError = nullptr;
    QLabel *m_labelError = nullptr;
    QPushButton *m_pushButtonOK = nullptr;
    // Where 确定 handed the keys as the wait disabled it (the name), and the name then.
    QPointer<QWidget> m_keysFromOk;
    QString m_nameAtSend;
};
