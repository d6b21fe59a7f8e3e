#pragma once
// The client's general text box (search boxes, the login user name): a context menu with the
// client's own entries and a signal when Enter is pressed.

#include <QLineEdit>

class MyLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MyLineEdit(QWidget *parent = nullptr);

    // The context menu as it would open now (tests read its entries); the caller owns it.
    QMenu *createMenu();

signals:
    void signalEnterPressed();

public slots:
    void slotDel();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};
