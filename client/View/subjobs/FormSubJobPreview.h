#pragma once
// The live preview of one sub-job (online and project previews alike): the picture or a status
// text, the sub-job's name line and a refresh button. Shows what its controller gives it.

#include <QImage>
#include <QPixmap>
#include <QWidget>

class QLabel;
class QPushButton;

class FormSubJobPreview : public QWidget
{
    Q_OBJECT
public:
    explicit FormSubJobPreview(QWidget *parent = nullptr);

    bool hasPicture() const { return m_hasPicture; }
    QPixmap picture() const { return m_picture; }
    QString picText() const;
    QString nameText() const;
    QString buttonText() const;

signals:
    void signalRefreshPic(QString ordernum, qint64 jobid, qint64 subjobid);
    void signalGetPreview();

public slots:
    void slotSetPic(QPixmap pic);
    // The controllers decode on their thread; the pixmap is made here, on the GUI thread.
    void slotSetPic(QImage pic);
    void slotSetPic(QString msg);
    void slotSetName(QString name);
    void slotSetBtn(QString msg);
    void slotRefreshPic();

protected:
    // Consumed here: a release inside the page does not reach the dialog around it.
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setupUi();

    QLabel *m_labelPic = nullptr;
    QLabel *m_labelSubJobName = nullptr;
    QPushButton *pb_Refresh = nullptr;
    QPixmap m_picture;
    qint64 m_jobId = 0;
    qint64 m_subJobId = 0;
    QString m_orderNum;
    bool m_hasPicture = false;
};
