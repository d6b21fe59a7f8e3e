#pragma once
// The delete button in the last column of a message-centre row; it carries the message's id.

#include <QWidget>

class QHBoxLayout;
class QPushButton;

class FormMsgCenterBtn : public QWidget
{
    Q_OBJECT
public:
    FormMsgCenterBtn(qint64 id, QWidget *parent = nullptr);
    ~FormMsgCenterBtn() override;

    qint64 messageId() const { return id; }
    QPushButton *removeButton() const { return btnRemove; }

public slots:
    void on_BtnRemove();

signals:
    void signalRemove(qlonglong id);
    // The message id of the row the mouse entered; nothing listens to it.
    void signalEnter(qlonglong id);

protected:
    void enterEvent(QEvent *event) override;

private:
    qint64 id;
    QPushButton *btnRemove;
    QHBoxLayout *layoutOuter;
    QWidget *widgetInner;
    QHBoxLayout *layoutInner;
};
