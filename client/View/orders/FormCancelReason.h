#pragma once
// The cancellation-reason page: up to six reasons the farm offers as check boxes, a free text of at
// most 140 UTF-16 units, "do not ask again", and Submit, which hands the answer to its controller.

#include "OrderRecords.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;

class FormCancelReason : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxReasons = 6;
    static constexpr int kMaxTextLength = 140;

    explicit FormCancelReason(QWidget *parent = nullptr);
    void resetReasons();

    // The text after the limit: when longer than kMaxTextLength, the excess that ends at cursor is
    // removed (one unit more where the cut would split a surrogate pair); *cursor moves to the cut.
    static QString limitText(const QString &text, int *cursor);

    QCheckBox *reasonBox(int index) const { return m_reasonBoxes[index]; }
    QCheckBox *neverAskBox() const { return m_neverAsk; }
    QTextEdit *textEdit() const { return m_text; }
    QLabel *selectTip() const { return m_selectTip; }
    QLabel *lengthTip() const { return m_lengthTip; }
    QPushButton *submitButton() const { return m_submit; }

public slots:
    void slotRecvJobCancelReasonData(QList<CancelReason_c> list, QString ordernum, qint64 subjobid, qint64 jobid);
    void on_m_pushButtonSubmit_clicked();
    void slotTextChanged();

signals:
    void signalSendSaveSelectedReasons(QString selectedIds, QString reason, bool isNeverAsk, QString ordernum,
                                       qint64 subjobid, qint64 jobid);
    void signalHideCancelReasonDlg();

private:
    void setupUi();
    bool confirmScriptText();

    QString m_orderNum;
    qint64 m_subJobId = -1;
    qint64 m_jobId = -1;
    QList<CancelReason_c> m_reasons;
    QCheckBox *m_reasonBoxes[kMaxReasons] = {};
    QCheckBox *m_neverAsk = nullptr;
    QTextEdit *m_text = nullptr;
    QLabel *m_selectTip = nullptr;
    QLabel *m_lengthTip = nullptr;
    QPushButton *m_submit = nullptr;
};
