#pragma once
// The Maya job window of a project: the batch, the job type and the Maya version of the chosen
// scene folders, and one row per scene imported from an Excel worksheet; OK hands everything to
// the main window as one batch commit. A new window is made for every commit.

#include "SendRecords.h"
#include "WebDiskRecords.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class MayaJobImportThread;
struct MayaJobImportResult;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class StyledComboBox;

class FormCreateMayaProjectJob : public QWidget
{
    Q_OBJECT
public:
    explicit FormCreateMayaProjectJob(QWidget *parent = nullptr);
    ~FormCreateMayaProjectJob() override;

    void setFileId(qint64 fileid);
    void setFileIds(const QList<qint64> &ids);
    void setProjectInfo(const QString &projectnum, const QString &projectname);
    void setFirstFrameEnabled(bool enabled);

    // The workbook the user picks; empty when the choice is cancelled. Tests pass their own.
    using FileChooser = std::function<QString(QWidget *parent)>;
    void setFileChooser(FileChooser chooser);
    static QString chooseWorkbook(QWidget *parent);
    // Where the file dialog opens and what it lists.
    static QString workbookFolder();
    static QString workbookFilter();

    QString projectNum() const { return m_projectNum; }
    QList<qint64> batchIds() const { return m_batchIds; }
    QList<CreateMayaJobParams_c> jobParams() const { return m_params; }
    // The chosen scenes' ids as the commit carries them: "11,22,33".
    QString fileIdText() const;
    // A workbook is being read (on a thread of its own); the import button shows it.
    bool isImporting() const { return m_import != nullptr; }

signals:
    void signalShowBatchWindow(QString projectnum);
    void signalCommitNewBatchMayaJob(QString projectnum, QString batchId, int jobtype, QString version, QString fileids,
                                     QList<CreateMayaJobParams_c> params, QString batchName);
    void signalHideMayaCreateJobWindow();
    // For a one-scene commit from the manual parameters, which this window keeps hidden.
    void signalCommitNewSingleMayaJob(QString projectnum, QString batchId, int jobtype, QString version, QString layername,
                                      bool isFirstFrameSet, QString firstframes, bool isRenderLeftChecked, qlonglong fileid);

public slots:
    void on_m_pushButtonAddBatch_clicked();
    void on_m_checkBoxSetFirstFrame_clicked();
    void on_m_pushButtonOK_clicked();
    void on_m_pushButtonCancel_clicked();
    void on_m_pushButtonImportExcel_clicked();
    void slotGetProjectBatch(QList<RecvProjectBatch_c> list, bool isWinLoad);
    // A project's batches: taken only when they are of this page's project.
    void slotGetProjectBatchOf(QList<RecvProjectBatch_c> list, bool isWinLoad, QString status, QString projectnum);
    // What a save of this page's project saved, added to the batches offered; chooseId (-1: none)
    // becomes the batch chosen.
    void slotMergeSavedBatchesOf(QList<RecvProjectBatch_c> saved, qint64 chooseId, QString projectnum);

private:
    struct Ui;
    void tell(const QString &text, const QString &button);
    void onImported(const MayaJobImportResult &result);

    std::unique_ptr<Ui> ui;
    QString m_projectNum;
    QString m_projectName;
    QList<qint64> m_batchIds;   // parallel to the batch combo box
    std::optional<qint64> m_batchPick;   // the batch the user chose, if any
    QList<qint64> m_fileIds;    // the chosen scenes (one in single-scene mode)
    QList<CreateMayaJobParams_c> m_params;
    FileChooser m_chooseFile;
    MayaJobImportThread *m_import = nullptr;   // a child: stopped within its bound, or left, when the window goes
};
