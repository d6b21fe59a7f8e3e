#pragma once
// What the 3ds Max and the Maya re-render pages share: the captions and values of the order, the
// frame box, the message under it, OK and Cancel, and the confirmation of the typed frames against
// the order's frames. Each page fills the choice row (camera or layer) and sends its own request.

#include "FrameList.h"

#include <QWidget>

class LineEditRerenderNum;
class QGridLayout;
class QLabel;
class QPushButton;

class RerenderManualPage : public QWidget
{
    Q_OBJECT
public:
    // The frame-list reader: a bad item clears the page's valid flag.
    FrameList getFrames(const QString &text);
    FrameList checkFrames(const QString &item);

    // Empties the shown values, the message and the frame box.
    void clearData();

    QString message() const;
    bool isMessageShown() const;
    LineEditRerenderNum *frameBox() const { return m_lineEditNewFrames; }
    QString orderFrameText() const { return m_orderFrameText; }

public slots:
    void on_m_pushButtonOK_clicked();
    void on_m_pushButtonCancel_clicked();
    void slotClearMsg();

protected:
    RerenderManualPage(const QString &name, int width, QWidget *parent);
    // Builds the form with the choice box in row 3 under its caption.
    void build(const QString &choiceCaptionName, const QString &choiceCaption, QWidget *choice, int frameBoxWidth,
               int frameBoxHeight);
    void showOrder(int type, const QString &projectnum, const QString &ordernum, const QString &name);
    void setOrderFrameText(const QString &frames);

    // The typed frames passed the check.
    virtual void confirmed(const QString &frames) = 0;
    virtual void cancelled() = 0;

    int m_type = 0;
    QString m_projectNum;
    QString m_orderNum;
    QString m_orderFrameText;
    bool m_valid = true;

    QLabel *m_labelProjectNum = nullptr;
    QLabel *m_labelOrderNum = nullptr;
    QLabel *m_labelOrderName = nullptr;
    QLabel *m_labelOldFrames = nullptr;

private:
    void showMessage(const QString &text);
    QLabel *caption(QGridLayout *grid, int row, const QString &name, const QString &text);
    QLabel *value(QGridLayout *grid, int row, const QString &name);

    LineEditRerenderNum *m_lineEditNewFrames = nullptr;
    QLabel *label_5 = nullptr;
    QLabel *m_labelMsg = nullptr;
    QPushButton *m_pushButtonOK = nullptr;
    QPushButton *m_pushButtonCancel = nullptr;
};
