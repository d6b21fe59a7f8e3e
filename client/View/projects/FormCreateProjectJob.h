#pragma once
// Turning 3ds Max scene files on a project's disk into jobs of one of the project's batches: one
// file (still image with a node limit, or animation with priority frames) or several files. The
// page checks what was chosen and emits one of the two commit signals; the main window sends them
// and hides the page's dialog.

#include "WebDiskRecords.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace Ui {
class FormCreateProjectJob;
}

class FormCreateProjectJob : public QWidget
{
    Q_OBJECT
public:
    explicit FormCreateProjectJob(QWidget *parent = nullptr);
    ~FormCreateProjectJob() override;

    void setFileId(qint64 fileid);
    void setFileIds(QList<qint64> fileids);
    void setProjectInfo(QString projectnum, QString projectname, int maxnode);
    void resetForm();
    void setFirstFrameEnabled(bool enabled);

    bool isSeveralFiles() const { return m_severalFiles; }
    QString projectNum() const { return m_strProjectNum; }
    QList<qint64> batchIds() const { return m_listBatchId; }

signals:
    void signalGetSelectFileDialog(QString projectnum);
    void signalGetSelectFolderDialog(QString projectnum);
    void signalCommitNewJob(int maxnode, QString projectnum, int jobtype, QString version, qint64 fileid,
                            QString batchId, int picOrAnimation, QString cameras, int isFirstFrameSet,
                            QString firstframes, int isRenderLeftChecked, QString batchName);
    void signalCommitBatchNewJob(QString projectnum, int jobtype, QString version, QString folderfileids, qint64 batchId,
                                 QString batchName);
    void signalCancel();
    void signalResizeWindow(int width, int height);
    void signalShowBatchWindow(QString projectnum);

public slots:
    void slotGetProjectBatch(QList<RecvProjectBatch_c> list, bool isWinLoad);
    // A project's batches: taken only when they are of this page's project.
    void slotGetProjectBatchOf(QList<RecvProjectBatch_c> list, bool isWinLoad, QString status, QString projectnum);
    // What a save of this page's project saved, added to the batches offered; chooseId (-1: none)
    // becomes the batch chosen.
    void slotMergeSavedBatchesOf(QList<RecvProjectBatch_c> saved, qint64 chooseId, QString projectnum);
    void slotNodesCheckChanged(bool checked);

private slots:
    void on_m_pushButtonConfirm_clicked();
    void on_m_pushButtonCancel_clicked();
    void on_m_radioButtonPic_clicked();
    void on_m_radioButtonAnimation_clicked();
    void on_m_pushButtonAddBatch_clicked();
    void on_m_checkBoxSetFirstFrame_clicked();

private:
    // The node check box's text without the range.
    QString nodeText() const;
    // The node option offered (a limit of at least 3) or not.
    bool nodesOffered() const { return m_nMaxNode >= 3; }
    void applyStillImage();
    void message(const QString &text, const QString &button);

    Ui::FormCreateProjectJob *ui;
    QString m_strProjectNum;
    int m_nMaxNode = 0;
    bool m_severalFiles = false;
    QList<qint64> m_listFileId;
    qint64 m_fileId = -1;
    QList<qint64> m_listBatchId;   // the farm's ids, whole: they pass 32 bits
    std::optional<qint64> m_batchPick;   // the batch the user chose, if any
};
